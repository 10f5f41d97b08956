#!/bin/sh
# utf16.sh IN OUT: UTF-8 text to UTF-16 LE with a byte-order mark and CRLF
# line ends. A UTF-8 byte-order mark in IN (as some editors write one) is
# dropped, so the output never starts with two.
set -e
trap 'rm -f "$2.tmp"' EXIT
printf '\377\376' >"$2.tmp"
sed '1s/^\xEF\xBB\xBF//; s/\r$//; s/$/\r/' "$1" | iconv -f UTF-8 -t UTF-16LE >>"$2.tmp"
mv "$2.tmp" "$2"
