#!/bin/sh
# The Debian package as a user meets it: built twice to the same bytes, passed by lintian, installed
# with dpkg (as root on a machine without Tintora; otherwise unpacked into a scratch root and run
# from there), its programs, manual pages, file types, thumbnailer, desktop entry and software
# centre entry working from the installed files, then removed leaving nothing behind.
# Usage: deb.sh BUILD SOURCE VERSION
set -eu
build=$1 src=$2 version=$3
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tintora-package.XXXXXX")
installed=no
cleanup() {
  if [ "$installed" = yes ]; then dpkg --purge tintora >/dev/null 2>&1 || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
expect() {  # expect WHAT WANT GOT
  [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}

# Two builds of the same tree give the same package, whatever the umask and the clock.
(umask 077 && sh "$src/package/deb.sh" "$build" "$src" "$version" "$tmp/first.deb")
sh "$src/package/deb.sh" "$build" "$src" "$version" "$tmp/tintora.deb"
cmp "$tmp/first.deb" "$tmp/tintora.deb" || fail "two builds of the package differ"
deb=$tmp/tintora.deb
expect "package version" "$version" "$(dpkg-deb -f "$deb" Version)"
expect "package name" "tintora_${version}_$(dpkg --print-architecture).deb" \
  "$(dpkg-deb -f "$deb" Package)_$(dpkg-deb -f "$deb" Version)_$(dpkg-deb -f "$deb" Architecture).deb"
case "$(dpkg-deb -f "$deb" Depends)" in
  *libsdl2-2.0-0*libstdc++6*) ;;
  *) fail "the dependencies lack the libraries the programs link: $(dpkg-deb -f "$deb" Depends)" ;;
esac
lintian --fail-on error --no-tag-display-limit "$deb" 2>/dev/null || fail "lintian reports errors"

# The files it holds, from the archive itself.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./|/|; /[^/]$/p' >"$tmp/files"
for f in /usr/bin/tintora /usr/bin/tintora-replay /usr/bin/tintora-convert /usr/bin/tintora-preview \
  /usr/share/man/man1/tintora.1.gz /usr/share/applications/tintora.desktop \
  /usr/share/metainfo/org.tintora.Tintora.metainfo.xml /usr/share/mime/packages/tintora.xml \
  /usr/share/thumbnailers/tintora.thumbnailer /usr/share/icons/hicolor/48x48/apps/tintora.png \
  /usr/share/icons/hicolor/scalable/apps/tintora.svg /usr/share/tintora/printers/epson.pdf \
  /usr/share/doc/tintora/copyright; do
  grep -qx "$f" "$tmp/files" || fail "the package lacks $f"
done

if [ "$(id -u)" = 0 ] && ! dpkg-query -W -f='${db:Status-Abbrev}' tintora 2>/dev/null | grep -q '^.i'; then
  installed=yes
  dpkg -i "$deb" >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log" >&2; fail "dpkg -i"; }
  prefix=/usr
  mimedirs=${XDG_DATA_DIRS:-/usr/local/share:/usr/share}
  # dpkg's triggers brought the system's file types up to date.
else
  echo "unpacking into a scratch root (not root, or Tintora is installed on this machine already)"
  dpkg -x "$deb" "$tmp/root"
  prefix=$tmp/root/usr
  update-mime-database "$prefix/share/mime"
  mimedirs=$prefix/share:/usr/share
fi
export PATH="$prefix/bin:$PATH"
hash -r 2>/dev/null || true

for p in tintora tintora-replay tintora-convert tintora-preview; do
  expect "$p" "$prefix/bin/$p" "$(command -v $p)"
  expect "$p --version" "$p $version" "$($p --version)"
  MANPATH=$prefix/share/man MANWIDTH=200 man -P cat "$p" 2>/dev/null | grep -q "^ *$p - " || fail "man $p"
done
MANPATH=$prefix/share/man MANWIDTH=200 man -P cat tintora-convert | grep -q -- "--thumbnail SIZE" ||
  fail "man tintora-convert does not tell of --thumbnail"
desktop-file-validate "$prefix/share/applications/tintora.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/org.tintora.Tintora.metainfo.xml" >"$tmp/as.log" 2>&1 ||
  { cat "$tmp/as.log" >&2; fail "appstreamcli validate"; }

# A picture and a block the installed runner saves, and text under their names.
mkdir "$tmp/files.d"
cd "$tmp/files.d"
echo 'Space Enter Right*50 Enter 4 Enter F5 "pic" Enter F7 Enter Up*2 Enter "blk" Enter' |
  tintora-replay - >/dev/null || fail "tintora-replay"
[ -s pic.pcs ] && [ -s blk.cat ] || fail "the runner saved no picture or block"
echo "A list of cats." >readme.cat
echo "Not a picture." >readme.pcs
cp pic.pcs picture
typeof() { XDG_DATA_HOME=$tmp/home XDG_DATA_DIRS=$mimedirs gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
for c in pic.pcs:image/x-tintora-picture blk.cat:image/x-tintora-block readme.cat:text/plain \
  readme.pcs:text/plain picture:image/x-tintora-picture; do
  expect "the type of ${c%%:*}" "${c#*:}" "$(typeof "${c%%:*}")"
done

# The thumbnailer, run as a file manager runs it: %s the size, %i the file, %o the PNG.
entry=$prefix/share/thumbnailers/tintora.thumbnailer
grep -qx 'MimeType=image/x-tintora-picture;image/x-tintora-block;' "$entry" || fail "the thumbnailer's types"
command -v "$(sed -n 's/^TryExec=//p' "$entry")" >/dev/null || fail "the thumbnailer's TryExec"
thumbnail() {  # thumbnail SIZE IN OUT
  cmd=$(sed -n 's/^Exec=//p' "$entry" | sed "s|%s|$1|; s|%i|$2|; s|%o|$3|")
  $cmd
}
for c in pic.pcs:256:"256 x 192" blk.cat:128:"128 x 123" picture:64:"64 x 48"; do
  f=${c%%:*} rest=${c#*:}
  thumbnail "${rest%%:*}" "$tmp/files.d/$f" "$tmp/thumb-$f" || fail "the thumbnailer on $f"
  expect "thumbnail of $f" "PNG image data, ${rest#*:}, 8-bit/color RGB, non-interlaced" \
    "$(file -b "$tmp/thumb-$f")"
done
if thumbnail 256 "$tmp/files.d/readme.pcs" "$tmp/thumb-readme" 2>/dev/null; then fail "a thumbnail of text"; fi
[ ! -e "$tmp/thumb-readme" ] || fail "the thumbnailer left an image of a damaged file"
cd "$tmp"

if [ "$installed" = yes ]; then
  dpkg --purge tintora >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log" >&2; fail "dpkg --purge"; }
  installed=no
  if dpkg-query -W -f='${db:Status-Abbrev}' tintora 2>/dev/null | grep -q '^.[^n]'; then fail "dpkg still knows tintora"; fi
  while read -r f; do
    [ ! -e "$f" ] || fail "$f is left after the package was purged"
  done <"$tmp/files"
  [ "$(typeof "$tmp/files.d/pic.pcs")" != image/x-tintora-picture ] || fail "the file types outlived the package"
fi
echo "the package builds, installs, works and leaves again"
