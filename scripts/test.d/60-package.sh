# The Debian package: built from the release tree, unpacked into a scratch
# root, and its installed CLI run from there.
(cd build && cpack -G DEB -B package >/dev/null)
deb=$(ls build/package/kestrelon_*.deb)
dpkg-deb --field "$deb" Depends
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
for path in usr/bin/kestrelon usr/bin/kestrelon-cli usr/bin/kestrelon-stt \
  usr/bin/kestrelon-clipboard-keeper \
  usr/share/applications/dev.kestrelon.app.desktop \
  usr/share/gnome-shell/extensions/kestrelon-focus@kestrelon.dev/metadata.json \
  usr/share/gnome-shell/extensions/kestrelon-focus@kestrelon.dev/extension.js \
  usr/share/icons/hicolor/128x128/apps/dev.kestrelon.app.png \
  usr/share/doc/kestrelon/copyright usr/share/doc/kestrelon/changelog.Debian.gz \
  usr/share/man/man1/kestrelon.1.gz usr/share/man/man1/kestrelon-cli.1.gz \
  usr/share/man/man1/kestrelon-stt.1.gz; do
  [ -e "$root/$path" ] || { echo "missing from the package: $path" >&2; exit 1; }
done
# KWin grants keys and its window list to the executable the entry names by
# absolute path: the installed one, not the staging folder cpack used.
entry="$root/usr/share/applications/dev.kestrelon.app.desktop"
grep -qx 'Exec=/usr/bin/kestrelon' "$entry" || { echo "the desktop entry must name /usr/bin/kestrelon" >&2; exit 1; }
grep -q '^X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input,org_kde_plasma_window_management$' "$entry" ||
  { echo "the desktop entry lacks KWin's grant" >&2; exit 1; }
# Under usr/lib or a multiarch usr/lib/<triplet>, whichever the install chose.
find "$root/usr/lib" -path '*/kestrelon/web-extensions/kestrelon-page.so' | grep -q . ||
  { echo "missing from the package: the web-process extension kestrelon-page.so" >&2; exit 1; }
"$root/usr/bin/kestrelon-cli" --version
"$root/usr/bin/kestrelon-cli" bindings claude | grep -q '"profile":"claude"'
"$root/usr/bin/kestrelon" --version
# Help for people, without a display.
for program in kestrelon kestrelon-cli kestrelon-stt; do
  env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/$program" --help | head -n 1 | grep -q "^Usage: $program" ||
    { echo "$program --help does not print its usage" >&2; exit 1; }
done
# Each manual page is the program's own help.
for program in kestrelon kestrelon-cli kestrelon-stt; do
  zcat "$root/usr/share/man/man1/$program.1.gz" | grep -q "^$program \\\\- " ||
    { echo "the manual page of $program lacks its NAME line" >&2; exit 1; }
done
desktop-file-validate "$root/usr/share/applications/dev.kestrelon.app.desktop"
# Errors fail the step; warnings and notes are shown.
lintian --fail-on error --display-info "$deb"
