# shellcheck shell=bash
# What a program's link took from outside its build, and the check that a
# package's notices cover it; sourced after tests/support/checks.sh.
#   . tests/support/linked.sh

# What the program's link took from outside the build, from the link's map:
# the link is made again to a scratch file, as the build made it. One line
# a member, resolved: "<archive> <member>" for each member taken from a
# static library, "<object>" for each object file loaded whole.
linked_files() {  # build folder
  local folder="$1/src" command line
  # The link is the file's last command; a Windows build's first ones
  # gather its objects into an archive again, each run on its own.
  command="$(tail -n 1 "$folder/CMakeFiles/velmorick.dir/link.txt")"
  while read -r line; do
    (cd "$folder" && eval "$line") >&2 || return 1
  done < <(sed '$d' "$folder/CMakeFiles/velmorick.dir/link.txt")
  command="${command/ -o velmorick.exe / -o $tmp/mapped.exe }"
  command="${command/ -o velmorick / -o $tmp/mapped }"
  command="${command/--out-implib,libvelmorick.dll.a/--out-implib,$tmp/mapped.dll.a}"
  (cd "$folder" && TMPDIR="$tmp" eval "$command -Wl,-Map=$tmp/link.map") >&2 || return 1
  if ! grep -q '^Archive member included' "$tmp/link.map"; then
    lld_linked_files "$folder" "$command"
    return
  fi
  {
    awk '/^Archive member included/ { on = 1; next }
      /^(Discarded input sections|Allocating common symbols|Memory Configuration)/ { on = 0 }
      on && match($0, /^\/[^( \t]*\.a\([^)]*\)/) {
        entry = substr($0, 1, RLENGTH); at = index(entry, "(")
        print substr(entry, 1, at - 1), substr(entry, at + 1, length(entry) - at - 1) }' "$tmp/link.map"
    awk -v scratch="$tmp" '/^Linker script and memory map/ { on = 1 }
      on && $1 == "LOAD" && $2 ~ /^\// && $2 !~ /\.a$/ && index($2, scratch) != 1 { print $2 }' "$tmp/link.map"
  } | while read -r path member; do echo "$(realpath "$path") $member"; done | LC_ALL=C sort -u
}

# The notices of the libraries linked in (packaging/linked-licences), in
# Debian's machine-readable copyright format, against the link's map:
# each file the link took is matched, as the format matches (the last
# paragraph whose Files match it), by a paragraph with a licence that names
# the Debian package holding it at its installed version, and no paragraph
# names a package the link takes nothing from. With a
# folder of licence texts, each licence the paragraphs name that Debian
# keeps in /usr/share/common-licenses is there in full, its name the
# same and ending in the suffix given (.txt in the zip).
# LLVM's linker (Clang's Windows builds) names no archive's path in its
# map; its verbose run names each member it loads by the archive's name,
# which the compiler's search finds, and each object file it reads.
lld_linked_files() {  # src folder, link command
  local compiler="${2%% -*}" target
  target="$(grep -o -- '--target=[^ ]*' <<<"$2" | head -n 1)"
  (cd "$1" && TMPDIR="$tmp" eval "$2 -Wl,--verbose") >"$tmp/link.verbose" 2>&1 || return 1
  {
    sed -n -E 's/^ld\.lld: Loaded ([^ (]+\.a)\(([^)]*)\) for .*/\1 \2/p' "$tmp/link.verbose" |
      while read -r archive member; do
        # shellcheck disable=SC2086 # the target flag, if any
        path="$($compiler $target -print-file-name="$archive")"
        [[ "$path" == /* ]] && echo "$(realpath "$path") $member"
      done
    sed -n -E 's/^ld\.lld: Reading (\/[^ (]+\.o)$/\1/p' "$tmp/link.verbose" | grep -v "^$tmp" |
      while read -r path; do realpath "$path"; done
  } | LC_ALL=C sort -u
}

notices_cover_the_link() {  # notice file, build folder, [licence folder, suffix]
  local notice="$1" folder="${3:-}" suffix="${4:-}" path member owner version name bad=0
  linked_files "$2" | awk '{ print $1 }' | LC_ALL=C sort -u >"$tmp/linked.paths" || return 1
  [ -s "$tmp/linked.paths" ] || { echo "the link's map names no file"; return 1; }
  # One line a paragraph with files: its number, its package and version,
  # its licence, then its patterns.
  tr -d '\r' <"$notice" | awk '
    function flush() { if (files != "") print n, package, version, licence "\t" files; files = ""; package = "-"; version = "-"; licence = "-" }
    BEGIN { package = "-"; version = "-"; licence = "-" }
    /^$/ { flush(); n++; infiles = 0; next }
    /^Files:/ { files = substr($0, 8); infiles = 1; next }
    /^       / && infiles { files = files " " substr($0, 8); next }
    { infiles = 0 }
    /^License: ./ { licence = substr($0, 10); gsub(/ /, "_", licence) }
    /^ Debian package: / { package = $3; version = $4 }
    END { flush() }' >"$tmp/paragraphs"
  : >"$tmp/packages"
  while read -r path; do
    owner="$(dpkg -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1)"
    version="$(dpkg-query -W -f '${Version}' "$owner" 2>/dev/null)"
    match="$(while IFS=$'\t' read -r head patterns; do
      for pattern in $patterns; do
        # shellcheck disable=SC2053
        [[ "${path#/}" == $pattern ]] && { echo "$head"; break; }
      done
    done <"$tmp/paragraphs" | tail -n 1)"
    read -r _ package packaged licence <<<"$match"
    if [ -z "$match" ]; then
      echo "$path ($owner): no paragraph names it"; bad=1
    elif [ "$package $packaged" != "$owner $version" ] || [ "$licence" = - ]; then
      echo "$path: its paragraph names $package $packaged (licence $licence), it is of $owner $version"; bad=1
    else
      echo "$owner" >>"$tmp/packages"
    fi
  done <"$tmp/linked.paths"
  while read -r number package packaged rest; do
    [ "$package" = - ] || grep -qxF "$package" "$tmp/packages" ||
      { echo "paragraph $number names $package $packaged, which the link takes nothing from"; bad=1; }
  done <"$tmp/paragraphs"
  [ -n "$folder" ] || return "$bad"
  for name in $(cut -f1 "$tmp/paragraphs" | awk '{ print $4 }' | sed 's/_with_[^_]*_exception//; s/_and_/ /g; s/+//g'); do
    [ -f "/usr/share/common-licenses/$name" ] || continue
    tr -d '\r' <"$folder/$name$suffix" | cmp - "/usr/share/common-licenses/$name" ||
      { echo "$folder/$name$suffix is not the full text of $name"; bad=1; }
  done
  return "$bad"
}
