#!/usr/bin/env bash
# A release is signed by the key the source tree names, and by it alone, and
# a user proves it with the README's commands as they stand. In a scratch
# copy of the tree, which names no key as it comes: packaging/sign-sums, run
# on a release folder (a small RPM package and a tarball) with a throwaway
# OpenPGP key made for the check in a gpg home of its own, signs them, says
# the key is not one the source names, and writes release-notes.txt with
# the key's fingerprint, SHA256SUMS over the three, its detached, armoured
# signature SHA256SUMS.asc, the tarball's, and the armoured public key
# release-key.asc. Then packaging/name-release-key names the key in the
# copy: lintian says nothing of its source package, any other key is
# refused before anything is signed, and a place that gives another key
# fails. As a user with an empty gpg home and rpm database, the copy's
# README blocks of verify commands (read from it, pasted whole into bash
# and into dash, neither stopping at a failed command, as root, so without
# their sudo) say each file OK in the signed folder, and again when pasted
# twice; they say no file OK, and say why, with the fingerprint unset (the
# README as it comes) or another key's, without the signature, once a byte
# of SHA256SUMS changes, and on a release whose key and notes are both
# another key's; the notes changed, they say those FAILED; an RPM changed,
# rpm -K does not say its signatures OK. With no key named, only
# SHA256SUMS is written and one line says so.
#   tests/release/check_signing.sh
# shellcheck source=tests/support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
for tool in gpg gpgv rpm rpmbuild rpmsign lintian dpkg-source; do
  command -v "$tool" >/dev/null || {
    echo "check-signing needs $tool (tools/install-packages release)" >&2
    exit 1
  }
done
export GNUPGHOME="$tmp/gnupg"
mkdir -m 0700 "$GNUPGHOME"
version="$(sed -n -E 's/^project.velmorick VERSION ([^ ]+) .*/\1/p' "$root/CMakeLists.txt")"
rpm_name="velmorick-$version-1.x86_64.rpm"

# A release folder: an RPM package of the name the README gives, holding
# one file, and a tarball.
release="$tmp/release"
mkdir "$release"
small_rpm() {
  cat >"$tmp/small.recipe" <<EOF
Name: velmorick
Version: $version
Release: 1
Summary: A package for the check of signatures
License: MIT
%description
A package for the check of signatures.
%install
mkdir -p %{buildroot}/usr/share/velmorick-check
echo check >%{buildroot}/usr/share/velmorick-check/file
%files
/usr/share/velmorick-check/file
EOF
  rpmbuild -bb --quiet --target x86_64-linux --define "_topdir $tmp/rpmbuild" --define "_rpmdir $tmp/rpms" \
    --define '_rpmfilename %%{NAME}-%%{VERSION}-%%{RELEASE}.%%{ARCH}.rpm' "$tmp/small.recipe" &&
    cp "$tmp/rpms/$rpm_name" "$release/"
}
check "a small RPM package, $rpm_name" small_rpm
printf 'a tarball\n' >"$release/velmorick-$version.tar.gz"

new_key() {  # user id, keyring to export its public key to
  gpg --batch --quiet --passphrase '' --quick-generate-key "$1" ed25519 sign never &&
    gpg --batch --export "$1" >"$2"
}
fingerprint_of() { gpg --batch --with-colons --fingerprint "$1" 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }'; }
check "a throwaway key" new_key "velmorick release check <check@velmorick.invalid>" "$tmp/release-key.gpg"
fingerprint="$(fingerprint_of check@velmorick.invalid)"
# The other key's user id ends as gpgv's line of a good signature by the
# release key does: a verify command must read the line, not the name.
check "another throwaway key" new_key "someone else [GNUPG:] VALIDSIG 0 $fingerprint" "$tmp/other-key.gpg"
other="$(fingerprint_of "someone else")"

# The scratch copy of the tree: its files under git, as they are now.
tree="$tmp/named/velmorick-$version"
copy_tree() {
  mkdir -p "$tree" && git -C "$root" ls-files -z | tar -C "$root" --null -T - -cf - | tar -C "$tree" -xf - &&
    [ -z "$("$tree/packaging/release-key")" ]
}
check "a scratch copy of the tree, which names no release key" copy_tree
# What lintian says of the copy's source package, overridden tags left out,
# into a file: the same before and after naming the key, whatever release's
# lintian judges it (check-debian-source holds Debian 12's to nothing).
lintian_tags() {  # file
  rm -f "$tmp/named/velmorick_$version".* &&
    (cd "$tmp/named" && dpkg-source -b "velmorick-$version" >/dev/null) || return 1
  lintian --pedantic --display-info --display-experimental "$tmp/named/velmorick_$version.dsc" 2>&1 |
    grep -v -e '^N: ' -e 'running with root privileges' >"$1"
  cat "$1"
}
check "lintian on the copy's source package, which names no key" lintian_tags "$tmp/lintian-unnamed"

unsigned_says_so() {
  env -u VELMORICK_SIGNING_KEY "$tree/packaging/sign-sums" "$release" >"$tmp/unsigned.out" || return 1
  cat "$tmp/unsigned.out"
  [ "$(wc -l <"$tmp/unsigned.out")" -eq 1 ] && grep -q 'not signed' "$tmp/unsigned.out" &&
    (cd "$release" && sha256sum --quiet -c SHA256SUMS) &&
    [ ! -e "$release/SHA256SUMS.asc" ] && [ ! -e "$release/release-key.asc" ] &&
    rpm -qpi "$release/$rpm_name" | grep -q '^Signature *: (none)'
}
check "with no key named: SHA256SUMS, no signature, no key, one line saying so" unsigned_says_so

signs() {  # the line that says whose key it is
  VELMORICK_SIGNING_KEY="check@velmorick.invalid" "$tree/packaging/sign-sums" "$release" >"$tmp/signed.out" &&
    cat "$tmp/signed.out" && grep -q "^$1" "$tmp/signed.out" &&
    head -n 1 "$release/SHA256SUMS.asc" | grep -qx -- '-----BEGIN PGP SIGNATURE-----' &&
    head -n 1 "$release/release-key.asc" | grep -qx -- '-----BEGIN PGP PUBLIC KEY BLOCK-----' &&
    grep -qx "$fingerprint" "$release/release-notes.txt" &&
    (cd "$release" && sha256sum -c SHA256SUMS) &&
    [ "$(cut -d' ' -f3 "$release/SHA256SUMS" | tr '\n' ' ')" = "release-notes.txt $rpm_name velmorick-$version.tar.gz " ] &&
    gpgv --keyring "$tmp/release-key.gpg" "$release/velmorick-$version.tar.gz.asc" "$release/velmorick-$version.tar.gz"
}
check "with a key the tree does not name: the RPM and the tarball signed, the fingerprint in release-notes.txt, SHA256SUMS over the three, SHA256SUMS.asc, release-key.asc, and a line saying the source does not name the key" \
  signs 'Signed with a key the source does not name'

name_key() {
  "$tree/packaging/name-release-key" check@velmorick.invalid https://releases.velmorick.invalid/ >"$tmp/named.out" &&
    [ "$(cat "$tmp/named.out")" = "$fingerprint" ] && [ "$("$tree/packaging/release-key")" = "$fingerprint" ] &&
    grep -qx "fingerprint=$fingerprint" "$tree/README.md" && grep -qF "\`$fingerprint\`" "$tree/doc/packaging.md"
}
check "packaging/name-release-key names the key: the key file, debian/watch, the README's fingerprint=, doc/packaging.md" name_key
lintian_says_no_more() { lintian_tags "$tmp/lintian-named" && diff "$tmp/lintian-unnamed" "$tmp/lintian-named"; }
check "lintian says no more of the source package that names the key" lintian_says_no_more
refuses_other_key() {
  cp "$tmp/rpms/$rpm_name" "$release/" && rm -f "$release/SHA256SUMS.asc"
  if VELMORICK_SIGNING_KEY="$other" "$tree/packaging/sign-sums" "$release" >"$tmp/refused.out" 2>&1; then
    cat "$tmp/refused.out"
    return 1
  fi
  cat "$tmp/refused.out"
  grep -q "is not the release key the source names, $fingerprint" "$tmp/refused.out" &&
    rpm -qpi "$release/$rpm_name" | grep -q '^Signature *: (none)' &&
    [ ! -e "$release/SHA256SUMS.asc" ] && [ ! -e "$release/velmorick-$version.tar.gz.asc" ]
}
check "the tree naming the key, sign-sums refuses another key, before signing anything" refuses_other_key
check "the tree naming the key, sign-sums signs with it and says it is the one named" signs 'The key is the release key the source names'
check "the RPM's signature is the key's" \
  sh -c "rpm -qpi '$release/$rpm_name' 2>/dev/null | grep -qi '^Signature *:.*Key ID ${fingerprint: -16}\$'"
check "the tarball's signature is good against debian/upstream/signing-key.asc, as debian/watch has it checked" \
  sh -c "gpg --dearmor <'$tree/debian/upstream/signing-key.asc' >'$tmp/upstream.gpg' &&
    gpgv --keyring '$tmp/upstream.gpg' '$release/velmorick-$version.tar.gz.asc' '$release/velmorick-$version.tar.gz'"

# A place that gives another key, or none, fails: a copy of the named
# tree, one file changed.
disagreeing() {  # file, sed script
  rm -rf "$tmp/disagreeing" && cp -a "$tree" "$tmp/disagreeing" && sed -i "$2" "$tmp/disagreeing/$1" &&
    ! cmp -s "$tree/$1" "$tmp/disagreeing/$1" || return 1
  if "$tmp/disagreeing/packaging/release-key" >"$tmp/disagreeing.out" 2>&1; then
    echo "packaging/release-key takes a tree whose $1 is changed by $2"
    return 1
  fi
}
places_disagree() {
  disagreeing README.md "s/^fingerprint=.*/fingerprint=$other/" &&
    disagreeing README.md '/^fingerprint=/d' &&
    disagreeing doc/packaging.md "s/$fingerprint/$other/" &&
    disagreeing debian/watch 's/pgpsigurlmangle/uversionmangle/' &&
    disagreeing debian/upstream/signing-key.asc '/BEGIN/,$d'
}
check "packaging/release-key fails when the README, doc/packaging.md, debian/watch or the key file disagree" places_disagree
two_keys_in_the_file() {
  rm -rf "$tmp/disagreeing" && cp -a "$tree" "$tmp/disagreeing" &&
    gpg --batch --armor --export "$fingerprint" "$other" >"$tmp/disagreeing/debian/upstream/signing-key.asc" &&
    ! "$tmp/disagreeing/packaging/release-key"
}
check "packaging/release-key fails when the key file holds two keys" two_keys_in_the_file

# The README's blocks of verify commands: each fenced block after a line
# saying make check-signing runs it, in <prefix>1, <prefix>2.
blocks_of() {  # README, prefix
  awk -v out="$2" '/<!-- run by: check-signing -->/ { want = 1; next }
    want && /^```/ { if (inside) { inside = 0; want = 0 } else { inside = 1; n++ }; next }
    inside { print > (out n) }' "$1"
}
blocks_of "$tree/README.md" "$tmp/block-"
blocks_of "$root/README.md" "$tmp/as-it-is-"
check "the README has the two blocks, for the sums and for an RPM, and the named tree's differ in fingerprint= alone" \
  sh -c "grep -q '^ *gpgv ' '$tmp/block-1' && grep -q '^rpm -K ' '$tmp/block-2' &&
    diff '$tmp/as-it-is-1' '$tmp/block-1' | grep '^[<>]' | sort | tr '\n' ' ' | grep -qx '< fingerprint=[^ ]* > fingerprint=$fingerprint '"
# As a user, in a download of their own (a copy of the folder, so that what
# the commands write stays out of it): an empty gpg home, an rpm database
# of their own (the check runs as root: rpm --import would write into the
# machine's), the blocks pasted whole, sudo aside, into a shell that stops
# at no failed command (each shell reads them from its input, as from a
# paste at its prompt, without -e): bash and dash, each in a fresh copy.
# What the user sees is what the blocks print, so each verdict is read from
# it; the output of the last run is in $tmp/user.out.
user_runs() {  # folder, shell, the blocks to run
  local home folder="$1" shell="$2"
  shift 2
  home="$(mktemp -d "$tmp/user.XXXXXX")"
  mkdir -m 0700 "$home/gnupg" "$home/rpmdb"
  printf '%%_dbpath %s\n' "$home/rpmdb" >"$home/.rpmmacros"
  cp -a "$folder" "$home/download"
  cat "$@" | sed 's/^sudo //' >"$home/pasted"
  (cd "$home/download" && HOME="$home" GNUPGHOME="$home/gnupg" $shell <"$home/pasted") >"$tmp/user.out" 2>&1
  cat "$tmp/user.out"
}
shells=("bash --norc --noprofile" dash)
# Every file of the list said OK, as many times as the list was checked,
# and nothing said to have failed.
verified() {  # folder, times, the blocks
  local folder="$1" times="$2" shell file
  shift 2
  for shell in "${shells[@]}"; do
    user_runs "$folder" "$shell" "$@" || return 1
    for file in release-notes.txt "$rpm_name" "velmorick-$version.tar.gz"; do
      [ "$(grep -c -x -F "$file: OK" "$tmp/user.out")" -eq "$times" ] || {
        echo "$shell: $file is not said OK $times times"
        return 1
      }
    done
    ! grep -q -e '^FAILED' -e '^NOT CHECKED' "$tmp/user.out" || return 1
  done
}
# No file said OK, and the line that says why, first word first.
refused() {  # folder, the first word of the line that says why, the blocks
  local folder="$1" says="$2" shell
  shift 2
  for shell in "${shells[@]}"; do
    user_runs "$folder" "$shell" "$@" >/dev/null
    if grep -q ': OK$' "$tmp/user.out" || ! grep -q "^$says: " "$tmp/user.out"; then
      echo "$shell, pasting $*:"
      cat "$tmp/user.out"
      return 1
    fi
  done
}
check "the README's commands, pasted whole, verify the list and the files" verified "$release" 1 "$tmp/block-1"
check "the README's commands, pasted twice in a row in the same folder, verify twice" \
  verified "$release" 2 "$tmp/block-1" "$tmp/block-1"
rpm_verified() {
  local shell
  for shell in "${shells[@]}"; do
    user_runs "$release" "$shell" "$tmp/block-1" "$tmp/block-2" &&
      grep -q -x "$rpm_name: digests signatures OK" "$tmp/user.out" || return 1
  done
}
check "the README's commands for an RPM say its signature is good" rpm_verified
check "the README's commands as they are, with fingerprint= unset, check no file and say so" \
  refused "$release" "NOT CHECKED" "$tmp/as-it-is-1"
sed "s/^fingerprint=.*/fingerprint=$other/" "$tmp/block-1" >"$tmp/wrong-1"
check "the README's commands with another key's fingerprint check no file and say so" \
  refused "$release" FAILED "$tmp/wrong-1"
without_signature() {
  rm -rf "$tmp/unsigned" && cp -a "$release" "$tmp/unsigned" && rm "$tmp/unsigned/SHA256SUMS.asc" &&
    refused "$tmp/unsigned" FAILED "$tmp/block-1"
}
check "the README's commands on a release without SHA256SUMS.asc check no file and say so" without_signature

doctored() {  # file of the release to change a byte of, at: a copy of the folder
  rm -rf "$tmp/doctored" && cp -a "$release" "$tmp/doctored" &&
    printf 'X' | dd of="$tmp/doctored/$1" bs=1 seek="$2" conv=notrunc status=none &&
    ! cmp -s "$release/$1" "$tmp/doctored/$1"
}
fails_on_changed_sums() {
  local size at
  size="$(stat -c %s "$release/SHA256SUMS")"
  for at in 0 $((size / 2)) $((size - 2)); do
    doctored SHA256SUMS "$at" || return 1
    refused "$tmp/doctored" FAILED "$tmp/block-1" || {
      echo "a list changed at byte $at is not refused"
      return 1
    }
  done
}
check "a list with a changed byte fails the README's commands" fails_on_changed_sums
fails_on_changed_rpm() {  # a byte of the signature's header, two of the payload
  local size at
  size="$(stat -c %s "$release/$rpm_name")"
  for at in 100 $((size - 100)) $((size - 40)); do
    doctored "$rpm_name" "$at" || return 1
    user_runs "$tmp/doctored" bash "$tmp/block-2" >/dev/null
    if grep -q 'digests signatures OK' "$tmp/user.out"; then
      echo "an RPM changed at byte $at verifies"
      return 1
    fi
  done
}
check "an RPM with a changed byte fails the README's rpm -K" fails_on_changed_rpm
# The notes are in the signed list: a fingerprint changed in them fails.
fails_on_changed_notes() {
  local shell
  doctored release-notes.txt "$(grep -b -o "$fingerprint" "$release/release-notes.txt" | cut -d: -f1)" || return 1
  for shell in "${shells[@]}"; do
    user_runs "$tmp/doctored" "$shell" "$tmp/block-1" && grep -q -x 'release-notes.txt: FAILED' "$tmp/user.out" ||
      return 1
  done
}
check "notes with a changed fingerprint: the README's commands say they FAILED" fails_on_changed_notes

# Key and notes both swapped: another tarball, signed as a release by the
# other key with the tree as it comes (which names none), its key file
# holding the named key too. It is whole in itself, its notes naming the
# key that signed it; only the fingerprint from the source refuses it.
swapped_release() {
  rm -rf "$tmp/swapped" && cp -a "$release" "$tmp/swapped" && printf 'another tarball\n' >"$tmp/swapped/velmorick-$version.tar.gz" &&
    VELMORICK_SIGNING_KEY="$other" "$root/packaging/sign-sums" "$tmp/swapped" >/dev/null &&
    gpg --batch --armor --export "$fingerprint" "$other" >"$tmp/swapped/release-key.asc" &&
    grep -qx "$other" "$tmp/swapped/release-notes.txt" &&
    gpg --dearmor <"$tmp/swapped/release-key.asc" >"$tmp/swapped.gpg" &&
    gpgv --keyring "$tmp/swapped.gpg" "$tmp/swapped/SHA256SUMS.asc" "$tmp/swapped/SHA256SUMS" &&
    (cd "$tmp/swapped" && sha256sum --quiet -c SHA256SUMS)
}
check "a release whose key and notes are both another key's, whole in itself" swapped_release
check "the README's commands refuse it" refused "$tmp/swapped" FAILED "$tmp/block-1"

# The check's gpg-agent goes with its home.
gpgconf --kill all
tally check-signing
