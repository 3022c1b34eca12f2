#!/usr/bin/env bash
# Makes the Debian package from a built folder and holds it to Debian's
# checks: lintian (any error or warning fails), the AppStream metadata, the
# desktop entry, both manual pages, and the hardening of the installed
# executable. Usage: package-check.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

rm -f "$build"/brimora_*.deb
(cd "$build" && cpack -G DEB > /dev/null)
deb=$(ls "$build"/brimora_*.deb)
echo "== $deb"
dpkg-deb --field "$deb"

echo "== lintian"
lintian -EvIL +pedantic --fail-on error,warning --color never "$deb"

echo "== appstream and desktop entry"
appstreamcli validate --no-net resources/com.kelvanto.Brimora.metainfo.xml
desktop-file-validate resources/com.kelvanto.Brimora.desktop

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

echo "== manual pages"
for page in "$root"/usr/share/man/man1/brimora.1.gz "$root"/usr/share/man/pt_BR/man1/brimora.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 > /dev/null)
  if [ -n "$warnings" ]; then
    echo "$page:"; echo "$warnings"; exit 1
  fi
done

echo "== hardening"
# Debian 12's C start-up files carry no control-flow (IBT/SHSTK) note, so no
# executable linked there gets one, Debian's own neither; our objects are
# still built with -fcf-protection. Every other check must pass.
hardening-check --nocfprotection "$root/usr/bin/brimora"
