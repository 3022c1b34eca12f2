#!/usr/bin/env bash
# The run command: a demo folder with a fresh database and the sample price
# lists, imported there. Settings go to the demo folder too, so a demo never
# touches the user's own Kelvanto.ini.
set -euo pipefail
brimora=$(realpath "${1:-build/brimora}")
root=$(cd "$(dirname "$0")/.." && pwd)
demo="$root/demo"

rm -rf "$demo"
mkdir -p "$demo/config"
cp "$root"/samples/*.txt "$demo/"
export XDG_CONFIG_HOME="$demo/config"

"$brimora" init-db -C "$demo"
"$brimora" import -C "$demo" --products "$demo/produtos.txt" --components "$demo/componentes.txt" --adjust 10
"$brimora" packaging -C "$demo"
