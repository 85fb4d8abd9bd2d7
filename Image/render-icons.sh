#!/usr/bin/env bash
# Renders the icon sources in svg/ to the images the program loads from ":/MainFrame/Image/".
# Run by hand after changing a source (needs librsvg2-bin and imagemagick); the build itself only
# uses the rendered files, which are kept in the repository.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"
for src in svg/*.svg; do
  name=$(basename "$src" .svg)
  # Twice the nominal size: sharp on high-DPI screens, and Qt scales icons down cleanly.
  rsvg-convert --zoom 2 "$src" -o "$name.png"
done
# The loading animation: twelve frames, 1-bit transparency as GIF allows.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for src in svg/loading/frame*.svg; do
  rsvg-convert "$src" -o "$tmp/$(basename "$src" .svg).png"
done
convert -dispose background -delay 7 -loop 0 "$tmp"/frame*.png -channel A -threshold 40% +channel loading_new.gif
# The window icon as a plain image, from the largest page of the multi-size logo.
convert "logo.ico[5]" logo.png
