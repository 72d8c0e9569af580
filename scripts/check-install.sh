#!/usr/bin/env bash
# Installs a built tree into a scratch prefix and checks what lands there with the desktop's own
# validators, then builds the Debian package and checks its files, dependencies and licence and
# runs lintian on it; any problem fails the run.
#
#   scripts/check-install.sh BUILD_DIR APP_ID VERSION ICON_SIZE...
set -euo pipefail

if [ $# -lt 4 ]; then
  sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
build=$1 app_id=$2 version=$3
shift 3
icon_sizes=("$@")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A blank in the prefix: nothing installed may depend on where the tree sits.
prefix="$work/install root"

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
# Runs a validator; it fails the check when it fails or has anything at all to say.
quiet_check() {
  local what=$1 out
  shift
  if ! out=$("$@" 2>&1) || [ -n "$out" ]; then
    fail "$what"
    printf '%s\n' "$out" >&2
  fi
}

cmake --install "$build" --prefix "$prefix" >/dev/null

# Exactly these files, no more and no fewer.
expected=(
  bin/quarvel
  bin/quarvel-cli
  "share/applications/$app_id.desktop"
  share/doc/quarvel/changelog.Debian.gz
  share/doc/quarvel/copyright
  share/lintian/overrides/quarvel
  "share/icons/hicolor/scalable/apps/$app_id.svg"
  share/man/man1/quarvel-cli.1.gz
  share/man/man1/quarvel.1.gz
  "share/metainfo/$app_id.metainfo.xml"
  "share/mime/packages/$app_id.xml"
)
for size in "${icon_sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
if ! diff_out=$(diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -printf '%P\n' | sort)); then
  fail "the installed files differ from the expected ones (< expected, > installed)"
  printf '%s\n' "$diff_out" >&2
fi

desktop="$prefix/share/applications/$app_id.desktop"
metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
mime_package="$prefix/share/mime/packages/$app_id.xml"

quiet_check "desktop-file-validate $desktop" desktop-file-validate "$desktop"
if ! out=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
  fail "appstreamcli validate $metainfo"
  printf '%s\n' "$out" >&2
fi
# The metainfo, the desktop entry and the icons must also agree with each other.
if ! out=$(appstreamcli validate-tree --no-net "$prefix" 2>&1); then
  fail "appstreamcli validate-tree $prefix"
  printf '%s\n' "$out" >&2
fi

# The MIME package: well-formed, and compiled by the desktop's own tool into a database that knows
# the type by its name and by its magic number.
quiet_check "xmllint $mime_package" xmllint --noout "$mime_package"
quiet_check "update-mime-database" env XDG_DATA_DIRS="$prefix/share" update-mime-database "$prefix/share/mime"
mime_type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$mime_package")
[ -n "$mime_type" ] || fail "no MIME type in $mime_package"
[ -f "$prefix/share/mime/${mime_type}.xml" ] || fail "the MIME database has no entry for $mime_type"
if grep -q ":${mime_type}:\*\.jam:cs" "$prefix/share/mime/globs2"; then fail "*.jam is matched with letter case"; fi
grep -q ":${mime_type}:\*\.jam" "$prefix/share/mime/globs2" || fail "the MIME database does not know *.jam"
# Its magic rule is "offset 0 holds these 4 bytes", the 4 bytes a JAM file written by our own code
# begins with.
jam_start=$(od -An -tx1 -v -N4 "$root/examples/sample.jam" | tr -d ' \n')
magic=$(od -An -tx1 -v "$prefix/share/mime/magic" 2>/dev/null | tr -d ' \n')
rule=$(printf '[50:%s]\n>0=' "$mime_type" | od -An -tx1 -v | tr -d ' \n')0004$jam_start
[[ $magic == *"$rule"* ]] || fail "the MIME database does not know $mime_type by the first bytes $jam_start"
grep -qx "MimeType=$mime_type;" "$desktop" || fail "the desktop entry does not open $mime_type"
for file in "$metainfo" "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg"; do
  quiet_check "xmllint $file" xmllint --noout "$file"
done

for size in "${icon_sizes[@]}"; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [ -f "$png" ] || continue
  file -b "$png" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" ||
    fail "$png is not a ${size}x${size} RGBA PNG: $(file -b "$png")"
done

# Manual pages: groff has no complaint, and every command and option of the help is described.
for page in quarvel quarvel-cli; do
  quiet_check "groff on $page.1" sh -c 'zcat "$1" | groff -man -ww -z -Tutf8' sh "$prefix/share/man/man1/$page.1.gz"
done
cli="$prefix/bin/quarvel-cli"
cli_page=$(zcat "$prefix/share/man/man1/quarvel-cli.1.gz" | groff -man -Tascii -P -cbou 2>/dev/null)
help=$("$cli" --help) || fail "quarvel-cli --help"
for command in $(sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p' <<<"$help"); do
  grep -qE "^ +$command( |$)" <<<"$cli_page" || fail "quarvel-cli.1 does not describe the command '$command'"
done
for option in $(grep -Eo -- '(^|[ [])--?[a-z][a-z-]*' <<<"$help" | sed 's/^[[ ]*//' | sort -u); do
  grep -qwF -e "$option" <<<"$cli_page" || fail "quarvel-cli.1 does not describe the option '$option'"
done

# The installed programs find their libraries, and the command-line program runs from there.
for program in quarvel quarvel-cli; do
  if ldd "$prefix/bin/$program" | grep -q 'not found'; then
    fail "$program misses libraries: $(ldd "$prefix/bin/$program" | grep 'not found')"
  fi
done
got=$("$cli" --version) || fail "quarvel-cli --version failed"
[ "$got" = "quarvel-cli $version" ] || fail "quarvel-cli --version printed '$got', not 'quarvel-cli $version'"
"$cli" info "$root/examples/sample.jam" >/dev/null || fail "the installed quarvel-cli cannot read the example"

# The Debian package holds the same files under /usr, and depends on the libraries it links.
if ! out=$(cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" 2>&1); then
  fail "cpack -G DEB"
  printf '%s\n' "$out" >&2
else
  deb=$(find "$work/package" -maxdepth 1 -name '*.deb')
  if ! diff_out=$(diff <(printf 'usr/%s\n' "${expected[@]}" | sort) \
                       <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort)); then
    fail "the package's files differ from the expected ones (< expected, > packaged)"
    printf '%s\n' "$diff_out" >&2
  fi
  # The copyright file is Debian's machine-readable format and carries LICENSE word for word.
  copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/quarvel/copyright)
  head -n1 <<<"$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
  licence=$(sed -n '/^License: Expat$/,$p' <<<"$copyright" | sed '1,/^License: Expat$/d' |
            sed 's/^ //; s/^\.$//')
  if ! diff_out=$(diff <(sed '1,2d' "$root/LICENSE") <(printf '%s\n' "$licence")); then
    fail "the copyright file's licence differs from LICENSE (< LICENSE, > copyright)"
    printf '%s\n' "$diff_out" >&2
  fi
  # Debian's own package checker: no errors and no warnings (pedantic notes may stay, README
  # lists them).
  if ! out=$(lintian --pedantic --fail-on error,warning "$deb" 2>&1); then
    fail "lintian $deb"
    printf '%s\n' "$out" >&2
  fi
  depends=$(dpkg-deb -f "$deb" Depends)
  depended=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
  for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 fonts-dejavu-core; do
    grep -qxF "$package" <<<"$depended" || fail "the package does not depend on $package: $depends"
  done
fi

if [ "$failures" -ne 0 ]; then
  echo "The install check found $failures problem(s)." >&2
  exit 1
fi
echo "The installed tree and the Debian package are complete and valid."
