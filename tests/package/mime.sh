#!/bin/sh
# The file types of pictures and blocks, as a file manager sees them through GIO and the shared MIME
# database: by name and by first bytes, for files the program saved, empty ones, text under their
# names, and first bytes just outside what the program writes, under no name that tells.
# Usage: mime.sh SOURCE REPLAY
set -eu
src=$1 replay=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tintora-mime.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/share/mime/packages" "$tmp/files"
cp "$src/desktop/tintora.xml" "$tmp/share/mime/packages/"
XDG_DATA_DIRS=$tmp/share update-mime-database "$tmp/share/mime"
cd "$tmp/files"

echo 'Space Enter Right*50 Enter 4 Enter F5 "pic" Enter F7 Enter Up*2 Enter "blk" Enter' | "$replay" - >/dev/null
cp pic.pcs picture
cp blk.cat block
echo "A list of cats." >readme.cat
echo "Not a picture." >readme.pcs
echo "Plain text." >notes
bytes() { printf "$2" >"$1"; }
bytes blankpicture '\350\003\350\003\000'
bytes blankblock '\005\000\350\003\350\003\350\003'
# A block of half-size 5 with one pixel of colour 12, and the same just outside what the cut writes.
bytes half5 '\005\000\001\000\002\000\014\350\003\350\003\350\003'
bytes half156 '\234\000\001\000\002\000\014\350\003\350\003\350\003'
bytes half4 '\004\000\001\000\002\000\014\350\003\350\003\350\003'
bytes half157 '\235\000\001\000\002\000\014\350\003\350\003\350\003'
bytes colour0 '\005\000\001\000\002\000\000\350\003\350\003\350\003'
bytes colour16 '\005\000\001\000\002\000\020\350\003\350\003\350\003'
bytes wide '\005\000\024\000\000\000\014\350\003\350\003\350\003'
# A picture's first pixel in row 15 or 335, and in row 14, outside the rows a picture holds.
bytes row15 '\177\002\017\000\011\350\003\350\003\000'
bytes row335 '\000\000\117\001\011\350\003\350\003\000'
bytes row14 '\177\002\016\000\011\350\003\350\003\000'

fails=0
for c in pic.pcs:image/x-tintora-picture blk.cat:image/x-tintora-block picture:image/x-tintora-picture \
  block:image/x-tintora-block readme.cat:text/plain readme.pcs:text/plain notes:text/plain \
  blankpicture:image/x-tintora-picture blankblock:image/x-tintora-block half5:image/x-tintora-block \
  half156:image/x-tintora-block half4:application/octet-stream half157:application/octet-stream \
  colour0:application/octet-stream colour16:application/octet-stream wide:application/octet-stream \
  row15:image/x-tintora-picture row335:image/x-tintora-picture row14:application/octet-stream; do
  f=${c%%:*} want=${c#*:}
  got=$(XDG_DATA_HOME=$tmp/home XDG_DATA_DIRS=$tmp/share:/usr/share gio info -a standard::content-type "$f" |
    sed -n 's/^ *standard::content-type: //p')
  if [ "$got" != "$want" ]; then
    echo "FAIL: $f is $got, expected $want" >&2
    fails=$((fails + 1))
  fi
done
[ "$fails" = 0 ]
