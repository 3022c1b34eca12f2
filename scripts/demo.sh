#!/usr/bin/env bash
# The run command: a demo folder with a fresh database and the sample price
# lists. With a display, the window opens on it with the lists' paths and
# boxes already in the demo's settings, ready for "Importar"; without one,
# the lists are imported from the command line and the result is printed.
# Settings go to the demo folder, so a demo never touches the user's own
# Kelvanto.ini. Numbers are given as a Brazilian shop types them, whatever
# the locale of the machine.
set -euo pipefail
brimora=$(realpath "${1:-build/brimora}")
root=$(cd "$(dirname "$0")/.." && pwd)
demo="$root/demo"

rm -rf "$demo"
mkdir -p "$demo/config"
cp "$root"/samples/*.txt "$demo/"
export XDG_CONFIG_HOME="$demo/config"
run() { env LC_ALL=pt_BR.UTF-8 "$brimora" "$@"; }

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  run init-db -C "$demo" >/dev/null
  run packaging -C "$demo" --lata 45,90 --galao 139,90 >/dev/null
  {
    printf '[Tintas]\nArquivo Brimora=produtos.txt\n'
    printf '[TintasComp]\nArquivo Brimora=componentes.txt\n'
    printf '[CKTintasComp]\nArquivo Brimora=1\n'
    printf '[CKTintas]\nArquivo Brimora=1\n'
    printf '[Reajuste]\nArquivo Brimora=10\n'
    printf '[CKWindows]\nArquivo Brimora=0\n'
  } > "$XDG_CONFIG_HOME/Kelvanto.ini"
  echo "Janela Kelvanto - Brimora na pasta $demo (configurações: $XDG_CONFIG_HOME/Kelvanto.ini)"
  exec env LC_ALL=pt_BR.UTF-8 "$brimora" window -C "$demo"
fi

echo "(Sem tela disponível: a demonstração roda pela linha de comando.)"
echo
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
