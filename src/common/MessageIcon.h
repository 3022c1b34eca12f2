#pragma once

namespace brimora {

// The picture a message box shows beside its text. The converter's run
// and the controls' host both speak of it, so it lives below both.
enum class MessageIcon { None, Information, Exclamation, Critical, Question };

} // namespace brimora
