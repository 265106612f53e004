#!/usr/bin/env bash
# One architecture's kernel leg: its Debian kernel boots under qemu-system
# with an initramfs of the architecture's static programs (busybox, the
# program, the probe and the end-to-end test program of the cross build),
# the whole end-to-end table runs inside the guest, and its results come
# back over the console.
#
#   tests/kernel/kernel_leg.sh ARCH BUILD     (BUILD: the cross build, build/ARCH)
#
# The kernel and busybox are Debian's packages of that architecture, fetched
# with apt-get from the archive this machine's apt reaches, with package
# lists kept in build/kernel/ARCH/apt, so that nothing of this machine's
# dpkg or apt state changes; apt checks them against the release's
# signature as it checks any download.
set -euo pipefail

arch="$1"
build="$(cd "$2" && pwd)"
root="$(cd "$(dirname "$0")/../.." && pwd)"
field() { "$root/tools/architectures" get "$arch" "$1"; }
suite="$(field suite)"
kernel_package="$(field kernel)"
system="$(field system)"
options="$(field options)"
console="$(field console)"
[ "$kernel_package" != "-" ] || { echo "$arch has no kernel leg" >&2; exit 2; }

work="$root/build/kernel/$arch"
apt_dir="$work/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"

# The row names the kernel's architecture after a colon where it boots
# another's kernel (armel's programs on armhf's, as on any ARMv7 board).
kernel_arch="$arch"
case "$kernel_package" in *:*) kernel_arch="${kernel_package#*:}" kernel_package="${kernel_package%%:*}" ;; esac

# The package lists of this architecture (and its kernel's) alone, of its
# release, in a folder of its own.
touch "$apt_dir/status"
apt_options=(-o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
  -o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts=/nonexistent
  -o Dir::State::status="$apt_dir/status" -o Debug::NoLocking=1 -o APT::Get::AllowUnauthenticated=false
  -o APT::Architecture="$arch" -o APT::Architectures::="$arch" -o APT::Architectures::="$kernel_arch")
# The archive and the security archive are those this machine's apt
# reaches Debian through (tools/debian-archive).
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
archive="$("$root/tools/debian-archive" archive)"
security="$("$root/tools/debian-archive" security)"
{
  echo "deb [signed-by=$keyring] $archive $suite main"
  [ "$suite" = trixie ] || echo "deb [signed-by=$keyring] $security $suite-security main"
} >"$apt_dir/sources.list"
if [ -z "$(find "$apt_dir/lists" -maxdepth 1 -name '*Packages*' -mmin -720 2>/dev/null)" ]; then
  apt-get "${apt_options[@]}" -q update >"$apt_dir/update.log" 2>&1 || { cat "$apt_dir/update.log"; exit 1; }
fi

# The newest kernel behind the metapackage.
image="$(apt-cache "${apt_options[@]}" depends "$kernel_package:$kernel_arch" |
  sed -n 's/^ *Depends: \(linux-image-[^ :]*\).*/\1/p' | head -n 1)"
[ -n "$image" ] || { echo "no kernel behind $kernel_package:$kernel_arch" >&2; exit 1; }
if [ ! -e "$work/$image.vmlinux" ] || [ ! -e "$work/busybox" ]; then
  echo "$arch: fetching $image and busybox-static"
  (cd "$work" && rm -f ./*.deb &&
    apt-get "${apt_options[@]}" -q download "$image:$kernel_arch" "busybox-static:$arch" >download.log 2>&1) ||
    { cat "$work/download.log"; exit 1; }
  rm -rf "$work/unpacked" && mkdir "$work/unpacked"
  for deb in "$work"/linux-image-*.deb "$work"/busybox-static_*.deb; do
    # busybox is in /bin, or in /usr/bin where the release merged the two.
    dpkg-deb --fsys-tarfile "$deb" |
      tar -x -C "$work/unpacked" --wildcards './boot/vmlinu*' './bin/busybox' './usr/bin/busybox' 2>/dev/null || true
  done
  cp "$(ls "$work"/unpacked/boot/vmlinu* | head -n 1)" "$work/$image.vmlinux"
  cp "$(ls "$work"/unpacked/bin/busybox "$work"/unpacked/usr/bin/busybox 2>/dev/null | head -n 1)" "$work/busybox"
  rm -rf "$work/unpacked" "$work"/*.deb
fi

# The guest's root: busybox, the programs, and an init that runs the table.
initramfs="$work/initramfs"
rm -rf "$initramfs" && mkdir -p "$initramfs/bin"
cp "$work/busybox" "$initramfs/bin/busybox"
cp "$build/src/velmorick" "$initramfs/velmorick"
cp "$build/tests/velmorick_probe" "$initramfs/velmorick_probe"
cp "$build/tests/guest_e2e_tests" "$initramfs/e2e_tests"
cp "$root/tests/kernel/init" "$initramfs/init"
chmod 755 "$initramfs/init"
(cd "$initramfs" && find . | LC_ALL=C sort | cpio -o -H newc --quiet | gzip -1) >"$work/initramfs.cpio.gz"

# One boot of the guest; its console, without carriage returns, in console.log.
boot() {
  echo "$arch: booting $image (qemu-system-${system%%:*} $options)"
  start=$(date +%s)
  # shellcheck disable=SC2086 # the options are words of the table's field
  timeout 1500 "qemu-system-${system%%:*}" $options -m 512 -nographic -no-reboot \
    -kernel "$work/$image.vmlinux" -initrd "$work/initramfs.cpio.gz" \
    -append "console=$console rdinit=/init quiet loglevel=1 panic=-1" </dev/null \
    | tr -d '\r' | sed 's/.*\(velmorick-guest: \)/\1/' >"$work/console.log" || true
  seconds=$(($(date +%s) - start))
}
table_ended() { grep -q '^velmorick-guest: end ' "$work/console.log"; }

boot
# A guest kernel that panicked before the table ended said nothing of the
# program (doc/failure.md): it boots once more; a second panic fails the leg.
if ! table_ended && grep -q 'Kernel panic' "$work/console.log"; then
  grep -m 3 -E 'PANIC|Kernel panic|EIP:|RIP:|PC is at' "$work/console.log" || true
  cp "$work/console.log" "$work/console-panicked.log"
  echo "$arch: the guest's kernel panicked after ${seconds} s (console in $work/console-panicked.log); booting it once more"
  boot
fi
if ! table_ended; then
  tail -n 40 "$work/console.log"
  echo "$arch: the guest ended before the table did (${seconds} s; console in $work/console.log)"
  exit 1
fi
grep '^velmorick-guest: Linux' "$work/console.log" || true
status="$(sed -n 's/^velmorick-guest: end \([0-9]*\)$/\1/p' "$work/console.log")"
if [ "$status" != 0 ]; then
  # What each failing case got and expected, then their names.
  sed -n '/^velmorick-guest: table/,/^velmorick-guest: end/p' "$work/console.log" | grep -v '^\[  FAILED  \]' |
    tail -n 300
  grep '^\[  FAILED  \]' "$work/console.log" | sed 's/, where GetParam.*//'
  echo "$arch: FAILED under $image in ${seconds} s (console in $work/console.log)"
  exit 1
fi
echo "$arch: the end-to-end table passed under $image in ${seconds} s"
"$root/tests/kernel/fault_table.py" check "$arch"
