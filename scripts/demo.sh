#!/usr/bin/env bash
# The run command: a demo folder with a fresh database and the sample price
# lists, imported there. Settings go to the demo folder too, so a demo never
# touches the user's own Kelvanto.ini. Numbers are given as a Brazilian shop
# types them, whatever the locale of the machine.
set -euo pipefail
brimora=$(realpath "${1:-build/brimora}")
root=$(cd "$(dirname "$0")/.." && pwd)
demo="$root/demo"

rm -rf "$demo"
mkdir -p "$demo/config"
cp "$root"/samples/*.txt "$demo/"
export XDG_CONFIG_HOME="$demo/config"
run() { env LC_ALL=pt_BR.UTF-8 "$brimora" "$@"; }

echo "== Nova base de dados"
run init-db -C "$demo"
echo
echo "== Importação: produtos.txt e componentes.txt, reajuste de 10% nos componentes"
status=0
run import -C "$demo" --products produtos.txt --components componentes.txt --adjust 10 || status=$?
echo
echo "== Preços das embalagens"
run packaging -C "$demo" --lata 45,90 --galao 139,90
echo
echo "Pasta da demonstração: $demo"
echo "Configurações: $XDG_CONFIG_HOME/Kelvanto.ini"
if command -v sqlite3 >/dev/null; then
  echo
  echo "== Alguns registros de Produtos"
  sqlite3 -header -column "$demo/Brimora.mdb" \
    "SELECT Codigo, Descricao, PrecoConcentrado, PrecoDiluido FROM Produtos ORDER BY Codigo LIMIT 8;"
  echo "Total: $(sqlite3 "$demo/Brimora.mdb" 'SELECT count(*) FROM Produtos;') registros"
fi
exit "$status"
