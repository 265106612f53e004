#!/usr/bin/env bash
# Checks the Windows zip of a cross build: packaging/windows/build-zip makes
# velmorick-<version>-win64.zip of the project's version, holding
# velmorick.exe, LICENSE.txt, README.txt, THIRD-PARTY.txt and LICENSES/
# (the notices of the libraries linked in, against the link) in one
# folder; the text files have CR LF line ends, and the unzipped program gives the complete run and
# the report of bad input under Wine, CR LF and all, byte for byte.
#
#   tests/package/check_windows_zip.sh [build folder, default build/windows]
#
# It runs in the Wine prefix of tests/windows/with_wine_prefix.sh, and makes
# one of its own when none is set.
here="$(cd "$(dirname "$0")" && pwd)"
if [ -z "${WINEPREFIX:-}" ]; then
  exec "$here/../windows/with_wine_prefix.sh" "$0" "$@"
fi
# shellcheck source=tests/package/checks.sh
. "$here/checks.sh" "${1:-$here/../../build/windows}"
# shellcheck source=tests/support/linked.sh
. "$root/tests/support/linked.sh"
wine64=${VELMORICK_WINE64:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
command -v unzip >/dev/null || {
  echo "the zip check needs unzip (apt-get install unzip)" >&2
  exit 1
}

# What the Windows runtime writes: every LF as CR LF.
for run in complete bad; do
  for stream in out err; do
    sed 's/$/\r/' "$tmp/$run.$stream" >"$tmp/$run.$stream.lf" && mv "$tmp/$run.$stream.lf" "$tmp/$run.$stream"
  done
done

name="velmorick-$version-win64"
check "zip builds the zip" "$root/packaging/windows/build-zip" "$build" "$name" "$tmp/zip"
zip="$tmp/zip/$name.zip"
check "the zip is named $name.zip" test -f "$zip"

contents_are() {
  unzip -Z1 "$zip" | sort >"$tmp/contents"
  printf '%s\n' "$name/LICENSE.txt" "$name/LICENSES/GPL-3.txt" "$name/README.txt" "$name/THIRD-PARTY.txt" \
    "$name/velmorick.exe" | LC_ALL=C sort | diff - <(LC_ALL=C sort "$tmp/contents")
}
check "the zip holds velmorick.exe, LICENSE.txt, THIRD-PARTY.txt, LICENSES/ and README.txt in $name/" contents_are
check "unzip unpacks the zip" unzip -q "$zip" -d "$tmp/unzipped"
folder="$tmp/unzipped/$name"

crlf_text() {  # file: text whose every line, the last one too, ends with CR LF
  [ -s "$1" ] || { echo "empty"; return 1; }
  if grep -n -v $'\r$' "$1" | head -n 3 | grep .; then
    echo "lines above end with a bare LF"
    return 1
  fi
  [ "$(tail -c 2 "$1" | od -An -c | tr -d ' ')" = '\r\n' ] || { echo "the last line has no CR LF"; return 1; }
}
check "LICENSE.txt has CR LF line ends" crlf_text "$folder/LICENSE.txt"
check "LICENSE.txt is LICENSE" cmp <(sed 's/$/\r/' "$root/LICENSE") "$folder/LICENSE.txt"
check "THIRD-PARTY.txt has CR LF line ends" crlf_text "$folder/THIRD-PARTY.txt"
check "THIRD-PARTY.txt has the licence and Debian package of each library the link takes a file from, LICENSES/ their texts" \
  notices_cover_the_link "$folder/THIRD-PARTY.txt" "$build" "$folder/LICENSES" .txt
check "README.txt has CR LF line ends" crlf_text "$folder/README.txt"
check "README.txt names the version" grep -qx "velmorick $version for 64-bit Windows"$'\r' "$folder/README.txt"

check "unzipped velmorick.exe gives the complete run under Wine" complete_run "$wine64" "$folder/velmorick.exe"
check "unzipped velmorick.exe reports bad input under Wine" bad_input_run "$wine64" "$folder/velmorick.exe"

tally check-windows-zip
