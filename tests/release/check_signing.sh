#!/usr/bin/env bash
# The release's list of sums is signed by the key named, and by it alone:
# packaging/sign-sums run on a release folder with a throwaway OpenPGP key,
# made for the check in a gpg home of its own, writes a detached, armoured
# SHA256SUMS.asc that gpgv accepts against a keyring of that key only;
# gpgv refuses the signature once a byte of SHA256SUMS changes, and against
# another key; with no key named, nothing is signed and one line says so.
#   tests/release/check_signing.sh
# shellcheck source=tests/support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
for tool in gpg gpgv; do
  command -v "$tool" >/dev/null || {
    echo "check-signing needs $tool (tools/install-packages release)" >&2
    exit 1
  }
done
export GNUPGHOME="$tmp/gnupg"
mkdir -m 0700 "$GNUPGHOME"
release="$tmp/release"
mkdir "$release"
# A release folder of two small files and their sums.
printf 'a program\n' >"$release/velmorick_1.0.0_amd64.deb"
printf 'a tarball\n' >"$release/velmorick-1.0.0.tar.gz"
(cd "$release" && sha256sum -- velmorick* >SHA256SUMS)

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
    [ ! -e "$release/SHA256SUMS.asc" ]
}
check "with no key named: no signature, one line saying so" unsigned_says_so

signs() {
  VELMORICK_SIGNING_KEY="check@velmorick.invalid" "$root/packaging/sign-sums" "$release" &&
    head -n 1 "$release/SHA256SUMS.asc" | grep -qx -- '-----BEGIN PGP SIGNATURE-----'
}
check "with a key named: SHA256SUMS.asc, detached and armoured" signs

verifies() {  # keyring, list of sums
  gpgv --keyring "$1" "$release/SHA256SUMS.asc" "$2"
}
check "gpgv verifies it against the release key alone" verifies "$tmp/release-key.gpg" "$release/SHA256SUMS"
refused_by_another_key() { ! verifies "$tmp/other-key.gpg" "$release/SHA256SUMS"; }
check "gpgv refuses it against another key" refused_by_another_key
doctored_fails() {  # each byte of the list changed in turn, here the first, the middle and the last
  local size at
  size="$(stat -c %s "$release/SHA256SUMS")"
  for at in 0 $((size / 2)) $((size - 2)); do
    cp "$release/SHA256SUMS" "$tmp/doctored"
    printf 'X' | dd of="$tmp/doctored" bs=1 seek="$at" conv=notrunc status=none
    ! cmp -s "$release/SHA256SUMS" "$tmp/doctored" || { echo "byte $at not changed"; return 1; }
    if verifies "$tmp/release-key.gpg" "$tmp/doctored"; then
      echo "a list changed at byte $at verifies"
      return 1
    fi
  done
}
check "a list with a changed byte fails the verification" doctored_fails

# The check's gpg-agent goes with its home.
gpgconf --kill all
tally check-signing
