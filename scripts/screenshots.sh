#!/usr/bin/env bash
# The README's pictures of the window: each tab rendered off screen from a
# folder like the demo's (sample paths in the settings, two packaging prices).
set -euo pipefail
brimora=$(realpath "${1:-build/brimora}")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$root/docs"
export XDG_CONFIG_HOME="$work/config"
b() { env LC_ALL=pt_BR.UTF-8 "$brimora" "$@"; }
b init-db -C "$work" >/dev/null
b packaging -C "$work" --lata 45,90 --galao 139,90 >/dev/null
printf '[Tintas]\nArquivo Brimora=produtos.txt\n[TintasComp]\nArquivo Brimora=componentes.txt\n[CKTintas]\nArquivo Brimora=1\n[Reajuste]\nArquivo Brimora=10\n' \
  > "$XDG_CONFIG_HOME/Kelvanto.ini"
b window -C "$work" --screenshot "$root/docs/window-import.png" --tab 1 2>/dev/null
b window -C "$work" --screenshot "$root/docs/window-packaging.png" --tab 2 2>/dev/null
b design --screenshot "$root/docs/design-selected.png" --select Botao_Importar 2>/dev/null
b design --screenshot "$root/docs/design-button-pages.png" --select Botao_Importar --pages 2>/dev/null
echo "docs/window-import.png docs/window-packaging.png docs/design-selected.png docs/design-button-pages.png"
