#!/bin/sh
# The job rotline does, done as a user would script it without rotline: a state
# file keeps the index, awk picks and cleans the line, dd patches the record's
# text field (a length byte at offset 1297, then the text). An argument sets
# the index, as it does for rotline.
set -eu
i=2
[ -r rotline.idx ] && read -r i <rotline.idx
[ $# -gt 0 ] && i=$1
out=$(awk -v want="$i" '
    BEGIN { RS = "\r\n" }
    $0 == "" || /^[; ]/ { next }
    {
        n++
        s = substr($0, 1, 60)
        sub(/ +$/, "", s)
        gsub(/[\001-\037]/, "*", s)
        if (n == 1) first = s
        if (n == want) { print (want == 32766 ? 1 : want + 1); print s; found = 1; exit }
    }
    END { if (found) exit; if (n == 0) exit 2; print 2; print first }' ROTLINE.LST)
next=${out%%
*}
line=${out#*
}
printf "\\$(printf %03o ${#line})%s" "$line" |
    dd of="$RL/STORE.DAT" bs=1 seek=1297 conv=notrunc status=none
echo "$next" >rotline.idx
