#pragma once

#include <array>

namespace brimora::window::form {

// The owner-drawn controls "Converte.form" keeps a property bag for, named
// as the form names them: the window, the designer and the command line
// take the names from here.
inline constexpr const char* kABA = "ABA";
inline constexpr const char* kBotaoImportar = "Botao_Importar";
inline constexpr const char* kBotaoGravar = "Botao_Gravar";

// In the form's order.
inline constexpr std::array<const char*, 3> kControls = {kABA, kBotaoImportar, kBotaoGravar};
// The form's push buttons.
inline constexpr std::array<const char*, 2> kButtons = {kBotaoImportar, kBotaoGravar};

} // namespace brimora::window::form
