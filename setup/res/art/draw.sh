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
# Each icon holds its picture at 100 %, 150 % and 200 % of its designed size:
# the program takes the one for the window's scale.
icon() {  # output, 64 x 64 master, designed sizes...
  out=$1 master=$2; shift 2
  files=""
  for designed in "$@"; do
    for s in "$designed" $((designed * 3 / 2)) $((designed * 2)); do
      [ -f "$tmp/$s.png" ] || convert "$master" -resize "${s}x${s}" "$tmp/$s.png"
    done
    files="$files $tmp/$designed.png $tmp/$((designed * 3 / 2)).png $tmp/$((designed * 2)).png"
  done
  # shellcheck disable=SC2086 # one file per size
  convert $(echo $files | tr ' ' '\n' | sort -u) "$out"
  rm -f "$tmp"/[0-9]*.png
}
# The printer: 32 designed (the list, the window's large icon) and 16 (its small icon).
icon printer.ico "$tmp/printer64.png" 32 16

# Button glyphs, 16 x 16 designed.
convert -size 64x64 xc:none -fill '#2e9e44' -draw 'circle 32,32 32,3' \
  -stroke white -strokewidth 8 -fill none -draw 'polyline 17,33 28,44 47,21' "$tmp/install64.png"
icon install.ico "$tmp/install64.png" 16
convert -size 64x64 xc:none -fill '#c8372d' -draw 'circle 32,32 32,3' \
  -stroke white -strokewidth 8 -draw 'line 21,21 43,43' -draw 'line 43,21 21,43' "$tmp/exit64.png"
icon exit.ico "$tmp/exit64.png" 16
convert "$tmp/printer64.png" \( -size 64x64 xc:none -fill '#2f6fc4' -draw 'circle 46,46 46,30' \
  -fill white -draw 'rectangle 38,44 54,48' -draw 'rectangle 44,38 48,54' \) -composite "$tmp/manager64.png"
icon manager.ico "$tmp/manager64.png" 16

# The maker's logo, 160 x 48 designed: a ring and the name, white on purple;
# at 100 % (logo_orvandel.bmp), 150 % (_150) and 200 % (_200).
for scale in 100 150 200; do
  out=../logo_orvandel.bmp
  [ "$scale" = 100 ] || out=../logo_orvandel_$scale.bmp
  f=$(echo "$scale / 100" | bc -l)
  convert -size "$((160 * scale / 100))x$((48 * scale / 100))" xc:'#800080' -affine "$f,0,0,$f,0,0" \
    -fill none -stroke white -strokewidth 5.5 -draw 'circle 20,24 20,11' \
    -stroke none -fill white -font DejaVu-Sans-Bold -pointsize "$(echo "21 * $f" | bc -l)" \
    -affine 1,0,0,1,0,0 -annotate "+$((47 * scale / 100))+$((32 * scale / 100))" 'Orvandel' \
    -type Palette -colors 64 -compress RLE "BMP3:$out"
done

# The splash window's five pictures, 100 x 72 designed on white: what an
# install goes through; each at 100 % (splashN.bmp), 150 % and 200 %
# (splashN_150.bmp, splashN_200.bmp), drawn in the designed coordinates.
splash() {  # name, drawing...
  out=$1; shift
  for scale in 100 150 200; do
    file=$out.bmp
    [ "$scale" = 100 ] || file=${out}_$scale.bmp
    convert -size "$((100 * scale / 100))x$((72 * scale / 100))" xc:white \
      -affine "$(echo "$scale / 100" | bc -l),0,0,$(echo "$scale / 100" | bc -l),0,0" \
      "$@" -type Palette -colors 64 "BMP3:$file"
  done
}
printer "$tmp/p64.png" '#b8bcc8'
# 1: the printer
splash splash1 -draw "image over 22,8 56,56 '$tmp/p64.png'"
# 2: the cable to the computer
splash splash2 -fill '#e8eef8' -stroke '#2f6fc4' -strokewidth 2 -draw 'roundrectangle 12,14 52,44 4,4' \
  -fill '#2f6fc4' -stroke none -draw 'rectangle 26,46 38,50' -draw 'rectangle 20,50 44,53' \
  -stroke '#3c3c46' -strokewidth 3 -fill none -draw 'bezier 52,30 70,30 66,56 86,56' \
  -fill '#3c3c46' -stroke none -draw 'rectangle 80,50 92,62'
# 3: the driver package
splash splash3 -fill '#f4e6b8' -stroke '#a07820' -strokewidth 2 -draw 'polygon 30,22 50,12 72,22 52,32' \
  -fill '#e8c860' -draw 'polygon 30,22 52,32 52,60 30,50' -fill '#d0a838' -draw 'polygon 52,32 72,22 72,50 52,60' \
  -stroke '#2f6fc4' -strokewidth 3 -fill none -draw 'line 40,40 40,52'
# 4: the system sets it up (a gear)
splash splash4 -fill '#8a8ea0' -stroke none \
  -draw 'translate 50,36 rotate 0 rectangle -5,-26 5,26' -draw 'translate 50,36 rotate 45 rectangle -5,-26 5,26' \
  -draw 'translate 50,36 rotate 90 rectangle -5,-26 5,26' -draw 'translate 50,36 rotate 135 rectangle -5,-26 5,26' \
  -draw 'circle 50,36 50,15' -fill white -draw 'circle 50,36 50,28'
# 5: done
splash splash5 -fill '#2e9e44' -draw 'circle 50,36 50,10' \
  -stroke white -strokewidth 7 -fill none -draw 'polyline 37,37 47,47 64,26'
