#!/usr/bin/env bash
# A release is signed by the key named, and by it alone, and a user proves
# it with the README's commands as they stand: packaging/sign-sums run on a
# release folder (a small RPM package and a file) with a throwaway OpenPGP
# key, made for the check in a gpg home of its own, signs the RPM, writes
# release-notes.txt with the key's fingerprint, SHA256SUMS over the three,
# its detached, armoured signature SHA256SUMS.asc and the armoured public key
# release-key.asc. Then, as a user with an empty gpg home and rpm database,
# the README's two blocks of verify commands (read from the README, run as
# they are, as root, so without their sudo) pass in that folder; they fail
# once a byte of SHA256SUMS or of the RPM changes, and against another key.
# With no key named, only SHA256SUMS is written and one line says so.
#   tests/release/check_signing.sh
# shellcheck source=tests/support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
for tool in gpg gpgv rpm rpmbuild rpmsign; do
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
check "a throwaway key" new_key "velmorick release check <check@velmorick.invalid>" "$tmp/release-key.gpg"
check "another throwaway key" new_key "someone else <else@velmorick.invalid>" "$tmp/other-key.gpg"

unsigned_says_so() {
  env -u VELMORICK_SIGNING_KEY "$root/packaging/sign-sums" "$release" >"$tmp/unsigned.out" || return 1
  cat "$tmp/unsigned.out"
  [ "$(wc -l <"$tmp/unsigned.out")" -eq 1 ] && grep -q 'not signed' "$tmp/unsigned.out" &&
    (cd "$release" && sha256sum --quiet -c SHA256SUMS) &&
    [ ! -e "$release/SHA256SUMS.asc" ] && [ ! -e "$release/release-key.asc" ] &&
    rpm -qpi "$release/$rpm_name" | grep -q '^Signature *: (none)'
}
check "with no key named: SHA256SUMS, no signature, no key, one line saying so" unsigned_says_so

fingerprint="$(gpg --batch --with-colons --fingerprint check@velmorick.invalid | awk -F: '$1 == "fpr" { print $10; exit }')"
signs() {
  VELMORICK_SIGNING_KEY="check@velmorick.invalid" "$root/packaging/sign-sums" "$release" >"$tmp/signed.out" &&
    cat "$tmp/signed.out" && grep -q '^The source names no release key' "$tmp/signed.out" &&
    head -n 1 "$release/SHA256SUMS.asc" | grep -qx -- '-----BEGIN PGP SIGNATURE-----' &&
    head -n 1 "$release/release-key.asc" | grep -qx -- '-----BEGIN PGP PUBLIC KEY BLOCK-----' &&
    grep -qx "$fingerprint" "$release/release-notes.txt" &&
    (cd "$release" && sha256sum -c SHA256SUMS) &&
    [ "$(cut -d' ' -f3 "$release/SHA256SUMS" | tr '\n' ' ')" = "release-notes.txt $rpm_name velmorick-$version.tar.gz " ]
}
check "with a key named: the RPM signed, the fingerprint in release-notes.txt, SHA256SUMS over the three, SHA256SUMS.asc, release-key.asc, and a line saying the source names no key" signs
check "the RPM's signature is the key's" \
  sh -c "rpm -qpi '$release/$rpm_name' 2>/dev/null | grep -qi '^Signature *:.*Key ID ${fingerprint: -16}\$'"

# The README's blocks of verify commands: each fenced block after the line
# that says make check-signing runs it, in $tmp/block-1, $tmp/block-2.
awk -v out="$tmp/block-" '/make check-signing runs this block/ { want = 1; next }
  want && /^```/ { if (inside) { inside = 0; want = 0 } else { inside = 1; n++ }; next }
  inside { print > (out n) }' "$root/README.md"
check "the README has the two blocks, for the sums and for an RPM" \
  sh -c "grep -q '^gpgv ' '$tmp/block-1' && grep -q '^rpm -K ' '$tmp/block-2'"
# As a user: an empty gpg home, an rpm database of their own (the check
# runs as root: rpm --import would write into the machine's), each command
# run as the README gives it, sudo aside.
user_runs() {  # folder, the blocks to run
  local home folder="$1" status
  shift
  home="$(mktemp -d "$tmp/user.XXXXXX")"
  mkdir -m 0700 "$home/gnupg" "$home/rpmdb"
  printf '%%_dbpath %s\n' "$home/rpmdb" >"$home/.rpmmacros"
  (cd "$folder" && HOME="$home" GNUPGHOME="$home/gnupg" bash -e -o pipefail -c \
    "$(cat "$@" | sed 's/^sudo //')") >"$home/out" 2>&1
  status=$?
  cat "$home/out"
  [ "$status" -eq 0 ] && { [ "$*" = "$tmp/block-1" ] || grep -q "$rpm_name: digests signatures OK" "$home/out"; }
}
check "the README's commands verify the list, the files and the RPM" user_runs "$release" "$tmp/block-1" "$tmp/block-2"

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
    if user_runs "$tmp/doctored" "$tmp/block-1" >/dev/null; then
      echo "a list changed at byte $at verifies"
      return 1
    fi
  done
}
check "a list with a changed byte fails the README's commands" fails_on_changed_sums
fails_on_changed_rpm() {  # a byte of the signature's header, two of the payload
  local size at
  size="$(stat -c %s "$release/$rpm_name")"
  for at in 100 $((size - 100)) $((size - 40)); do
    doctored "$rpm_name" "$at" || return 1
    if user_runs "$tmp/doctored" "$tmp/block-2" >/dev/null; then
      echo "an RPM changed at byte $at verifies"
      return 1
    fi
  done
}
check "an RPM with a changed byte fails the README's rpm -K" fails_on_changed_rpm
# The notes are in the signed list: a fingerprint changed in them fails.
fails_on_changed_notes() {
  doctored release-notes.txt "$(grep -b -o "$fingerprint" "$release/release-notes.txt" | cut -d: -f1)" || return 1
  ! user_runs "$tmp/doctored" "$tmp/block-1" >/dev/null
}
check "notes with a changed fingerprint fail the README's commands" fails_on_changed_notes
refused_by_another_key() { ! gpgv --keyring "$tmp/other-key.gpg" "$release/SHA256SUMS.asc" "$release/SHA256SUMS"; }
check "gpgv refuses the list against another key" refused_by_another_key

# The check's gpg-agent goes with its home.
gpgconf --kill all
tally check-signing
