# The Debian package: built from the release tree, unpacked into a scratch
# root, and its installed CLI run from there.
(cd build && cpack -G DEB -B package >/dev/null)
deb=$(ls build/package/kestrelon_*.deb)
dpkg-deb --field "$deb" Depends
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
for path in usr/bin/kestrelon usr/bin/kestrelon-cli usr/share/applications/dev.kestrelon.app.desktop \
  usr/share/icons/hicolor/128x128/apps/dev.kestrelon.app.png; do
  [ -e "$root/$path" ] || { echo "missing from the package: $path" >&2; exit 1; }
done
# Under usr/lib or a multiarch usr/lib/<triplet>, whichever the install chose.
find "$root/usr/lib" -path '*/kestrelon/web-extensions/kestrelon-page.so' | grep -q . ||
  { echo "missing from the package: the web-process extension kestrelon-page.so" >&2; exit 1; }
"$root/usr/bin/kestrelon-cli" --version
"$root/usr/bin/kestrelon-cli" bindings claude | grep -q '"profile":"claude"'
"$root/usr/bin/kestrelon" --version
