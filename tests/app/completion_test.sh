#!/usr/bin/env bash
# One bash session with the completion script the program makes, asked the
# way bash asks it: the words so far in COMP_WORDS, the one under the
# cursor last. Usage: completion_test.sh PATH/TO/brimora
set -uo pipefail
export LC_ALL=C
brimora=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$brimora" --completion bash > "$work/brimora.bash" || { echo "FAIL: brimora --completion bash"; exit 1; }
# shellcheck source=/dev/null
source "$work/brimora.bash"
[[ $(complete -p brimora) == "complete -F _brimora brimora" ]] || { echo "FAIL: not registered"; exit 1; }

cd "$work"
mkdir lists
touch lists/produtos.txt lists/componentes.txt "lists/com espaço.txt"

failures=0
# complete WORD... : the last word is the one being completed.
expect()
{
    local want=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _brimora brimora "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got sorted
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | paste -sd'|')
    sorted=$(tr '|' '\n' <<< "$want" | sed '/^$/d' | sort | paste -sd'|')
    if [[ $got != "$sorted" ]]; then
        echo "FAIL: '$*' gave [$got], expected [$sorted]"
        failures=$((failures + 1))
    fi
}

expect "window|design|import|packaging|init-db|migrate|history|undo|gallery|help|-h|--help|--version" brimora ""
expect "import|init-db" brimora i
expect "import|init-db|packaging|migrate|history|undo|window|design|gallery" brimora help ""
expect "packaging" brimora help pa
expect "--products" brimora import --pro
expect "-C|--database|--lata|--galao|--quiet|--json|-h|--help|--version" brimora packaging ""
expect "lists/produtos.txt" brimora import --products lists/p
expect "lists/componentes.txt|lists/com espaço.txt" brimora import --components lists/com
expect "lists/componentes.txt|lists/com espaço.txt" brimora import --components = lists/com
expect "lists" brimora import -C li
expect "" brimora import --adjust ""
expect "1|2" brimora window --tab ""
expect "ABA|Botao_Importar|Botao_Gravar" brimora design --select ""
expect "pressed" brimora gallery --look p
expect "lists/com espaço.txt" brimora gallery --one "lists/com "
expect "lists/produtos.txt" brimora migrate lists/p
expect "--dry-run" brimora migrate --dr
expect "--tabs|--tabstrip|--tabs-page" brimora gallery --tab
expect "--skip-changed" brimora undo --sk
expect "-C|--database|--run|--skip-changed|--dry-run|--json|-h|--help|--version" brimora undo ""
expect "lists/produtos.txt" brimora history --csv lists/p
expect "" brimora history --code ""

if ((failures > 0)); then
    echo "$failures completion(s) wrong"
    exit 1
fi
echo "completion: all cases as expected"
