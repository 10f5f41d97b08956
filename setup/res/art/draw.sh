#!/bin/sh
# Draws the installer's own artwork with ImageMagick; the results are kept
# beside this script and built into setup.exe (setup.rc). Run it again
# after changing a drawing:  sh setup/res/art/draw.sh
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A printer at 64 x 64 (scaled down for the icons): body, paper in and out, a lamp.
printer() {  # output, body colour
  convert -size 64x64 xc:none \
    -fill white -stroke '#7a7a7a' -strokewidth 2 -draw 'rectangle 18,4 46,24' \
    -fill "$2" -stroke '#3c3c46' -strokewidth 2 -draw 'roundrectangle 4,20 60,48 6,6' \
    -fill '#2a2a32' -stroke none -draw 'rectangle 14,40 50,44' \
    -fill white -stroke '#7a7a7a' -strokewidth 2 -draw 'rectangle 16,42 48,60' \
    -stroke '#9a9aa6' -strokewidth 2 -draw 'line 21,49 43,49' -draw 'line 21,54 37,54' \
    -fill '#3cc83c' -stroke none -draw 'circle 51,30 54,30' \
    "$1"
}
printer "$tmp/printer64.png" '#b8bcc8'
convert "$tmp/printer64.png" -resize 32x32 "$tmp/p32.png"
convert "$tmp/printer64.png" -resize 16x16 "$tmp/p16.png"
convert "$tmp/p32.png" "$tmp/p16.png" printer.ico

# Button glyphs, 16 x 16.
convert -size 64x64 xc:none -fill '#2e9e44' -draw 'circle 32,32 32,3' \
  -stroke white -strokewidth 8 -fill none -draw 'polyline 17,33 28,44 47,21' \
  -resize 16x16 install.ico
convert -size 64x64 xc:none -fill '#c8372d' -draw 'circle 32,32 32,3' \
  -stroke white -strokewidth 8 -draw 'line 21,21 43,43' -draw 'line 43,21 21,43' \
  -resize 16x16 exit.ico
convert "$tmp/printer64.png" \( -size 64x64 xc:none -fill '#2f6fc4' -draw 'circle 46,46 46,30' \
  -fill white -draw 'rectangle 38,44 54,48' -draw 'rectangle 44,38 48,54' \) -composite \
  -resize 16x16 manager.ico

# The splash window's five pictures, 100 x 72 on white: what an install goes through.
splash() {  # output, drawing...
  out=$1; shift
  convert -size 100x72 xc:white "$@" -type Palette -colors 64 "BMP3:$out"
}
printer "$tmp/p48.png" '#b8bcc8'
convert "$tmp/p48.png" -resize 56x56 "$tmp/p56.png"
# 1: the printer
splash splash1.bmp "$tmp/p56.png" -geometry +22+8 -composite
# 2: the cable to the computer
splash splash2.bmp -fill '#e8eef8' -stroke '#2f6fc4' -strokewidth 2 -draw 'roundrectangle 12,14 52,44 4,4' \
  -fill '#2f6fc4' -stroke none -draw 'rectangle 26,46 38,50' -draw 'rectangle 20,50 44,53' \
  -stroke '#3c3c46' -strokewidth 3 -fill none -draw 'bezier 52,30 70,30 66,56 86,56' \
  -fill '#3c3c46' -stroke none -draw 'rectangle 80,50 92,62'
# 3: the driver package
splash splash3.bmp -fill '#f4e6b8' -stroke '#a07820' -strokewidth 2 -draw 'polygon 30,22 50,12 72,22 52,32' \
  -fill '#e8c860' -draw 'polygon 30,22 52,32 52,60 30,50' -fill '#d0a838' -draw 'polygon 52,32 72,22 72,50 52,60' \
  -stroke '#2f6fc4' -strokewidth 3 -fill none -draw 'line 40,40 40,52'
# 4: the system sets it up (a gear)
splash splash4.bmp -fill '#8a8ea0' -stroke none \
  -draw 'translate 50,36 rotate 0 rectangle -5,-26 5,26' -draw 'translate 50,36 rotate 45 rectangle -5,-26 5,26' \
  -draw 'translate 50,36 rotate 90 rectangle -5,-26 5,26' -draw 'translate 50,36 rotate 135 rectangle -5,-26 5,26' \
  -draw 'circle 50,36 50,15' -fill white -draw 'circle 50,36 50,28'
# 5: done
splash splash5.bmp -fill '#2e9e44' -draw 'circle 50,36 50,10' \
  -stroke white -strokewidth 7 -fill none -draw 'polyline 37,37 47,47 64,26'
