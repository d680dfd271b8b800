#!/bin/sh
# The Debian package of Tintora, made from a build folder: what `cmake --install` puts in place,
# staged under /usr in a scratch root, with the library packages the programs need as
# dpkg-shlibdeps finds them. The same build gives the same package byte for byte: every time is
# that of the last commit, every owner root, the names sorted, and nothing compressed keeps a time
# or a name.
# Usage: deb.sh BUILD SOURCE VERSION OUT
set -eu
build=$1 src=$2 version=$3 out=$4
arch=$(dpkg --print-architecture)
work=$(mktemp -d "${TMPDIR:-/tmp}/tintora-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/debian/tintora
umask 022
export LC_ALL=C

DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
# Stripped as Debian strips its own programs: no symbols, no compiler notes.
for f in "$root"/usr/bin/*; do
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$f"
done
gzip -9n "$root"/usr/share/man/man1/*.1

epoch=${SOURCE_DATE_EPOCH:-$(git -C "$src" log -1 --format=%ct 2>/dev/null || stat -c %Y "$src/CMakeLists.txt")}
maintainer="Tintora developers <tintora@packages.invalid>"
doc=$root/usr/share/doc/tintora
mkdir -p "$doc"
cp "$src/package/copyright" "$doc/copyright"
printf 'tintora (%s) unstable; urgency=medium\n\n  * Built from the source tree.\n\n -- %s  %s\n' \
  "$version" "$maintainer" "$(date -u -R -d "@$epoch")" | gzip -9n >"$doc/changelog.gz"

# dpkg-shlibdeps reads the package's name from a control file of a source tree, and knows the
# package's root by its DEBIAN folder.
mkdir "$root/DEBIAN"
printf 'Source: tintora\n\nPackage: tintora\nArchitecture: any\n' >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O debian/tintora/usr/bin/* | sed -n 's/^shlibs:Depends=//p')

find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root"/usr/bin/*
(cd "$root" && find usr -type f | sort | xargs md5sum) >"$root/DEBIAN/md5sums"
# Kibibytes as dpkg counts them: each file rounded up, each folder one, whatever the file system.
size=$(find "$root/usr" \( -type f -printf '%s\n' \) -o \( -type d -printf '1024\n' \) |
  awk '{ k += int(($1 + 1023) / 1024) } END { print k }')
cat >"$root/DEBIAN/control" <<CONTROL
Package: tintora
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $size
Depends: $depends
Section: graphics
Priority: optional
Description: keyboard-driven paint program for the 16-colour EGA screen
 Tintora draws straight lines and circles, freehand strokes and text in any
 of the sixteen colours of the 640 x 350 EGA screen, fills areas, cuts blocks
 of the picture to files and pastes them back, saves and loads whole pictures
 and prints them on a 9-pin dot-matrix printer. There is no mouse: a small
 crosshair moves over the picture with the cursor keys.
 .
 The package holds the window (tintora), the scripted runner (tintora-replay),
 the converter between pictures, blocks and images (tintora-convert, also the
 file manager's thumbnailer) and the printout viewer (tintora-preview).
CONTROL
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -exec touch --no-dereference -d "@$epoch" {} +
SOURCE_DATE_EPOCH=$epoch dpkg-deb --root-owner-group -Zxz --build "$root" "$out.part" >/dev/null
mv "$out.part" "$out"
