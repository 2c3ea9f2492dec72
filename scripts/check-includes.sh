#!/usr/bin/env bash
# Checks every include of the program's folders against the map of folder edges in the README
# ("Map for the next engineer", the block between the include-map marks), that no header of
# those folders reaches itself through its includes, and that no circle of units (a unit: a .h
# with its .cpp, its edges the includes of both files) spans two folders or, inside one folder
# of the models (core, peripherals, coprocessors, system), is more than a model and its view
# (two units, one named ...View). A file is checked on its own direct includes; as every file
# is checked, an edge through a chain of headers is caught at the header that makes it.
#
#   scripts/check-includes.sh        # exit 0 when every include keeps to the map
#
# Where a unit belongs:
#   widgets   ui/widgets/*                                        (Qt)
#   ui        ui/* (MessageBox, PaintBox are plain there)
#   forms     */*Form*, */*Box* and shell/main.cpp elsewhere       (Qt), in their folder
#   F         every other unit of folder F
# A plain unit includes its own folder and the folders its line of the map names; a Qt unit
# (a form or a widget) as much as a plain unit of its folder, and besides the Qt units of
# those folders and ui/widgets. Only Qt units include Qt's headers (<Q...>).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

map=$(sed -n '/<!-- include-map -->/,/<!-- \/include-map -->/p' README.md | grep -- '->' || true)
if [ -z "$map" ]; then
  echo "check-includes: no include map in README.md" >&2
  exit 2
fi
mapfile -t files < <(find base shell system compiler core peripherals coprocessors ui -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

# Prints "header header" for every include of a header by a header (for tsort), "= unit unit"
# for every include between two units, and the violations, marked "!", on the lines before them.
out=$(awk -v map="$map" -v list="${files[*]}" '
function folder_of(path,    dir) {
    split(path, part, "/")
    dir = part[1]
    if (path ~ /^ui\/widgets\//) return "widgets"
    if (dir == "ui") return "ui"
    return dir
}
function is_qt(path,    n, name) {
    if (path ~ /^ui\/widgets\//) return 1
    if (path ~ /^ui\//) return 0
    n = split(path, part, "/")
    name = part[n]
    return name ~ /Form|Box/ || path == "shell/main.cpp"
}
function dir_of(path) {
    sub(/\/[^\/]*$/, "", path)
    return path
}
function allowed(from, to) {
    return from == to || ((from, to) in edge)
}
BEGIN {
    nm = split(map, lines, "\n")
    for (i = 1; i <= nm; ++i) {
        line = lines[i]
        sub(/^[ \t]*/, "", line)
        split(line, side, "->")
        f = side[1]
        gsub(/[ \t]/, "", f)
        nt = split(side[2], tos, /[ \t]+/)
        for (j = 1; j <= nt; ++j) if (tos[j] != "") edge[f, tos[j]] = 1
        known[f] = 1
    }
    nf = split(list, fl, " ")
    for (i = 1; i <= nf; ++i) exists[fl[i]] = 1
    bad = 0
}
FNR == 1 {
    from = folder_of(FILENAME)
    qt = is_qt(FILENAME)
    if (!(from in known)) {
        print "! " FILENAME ": folder " from " has no line in the map"
        bad = 1
    }
}
/^[ \t]*#[ \t]*include[ \t]*[<"]/ {
    line = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*/, "", line)
    quote = substr(line, 1, 1)
    close_char = quote == "<" ? ">" : "\""
    rest = substr(line, 2)
    k = index(rest, close_char)
    if (k == 0) next
    inc = substr(rest, 1, k - 1)
    if (quote == "<") {
        if (inc ~ /^Q/ && !qt) {
            print "! " FILENAME ":" FNR ": Qt header <" inc "> in a plain unit"
            bad = 1
        }
        if (!(inc in exists)) next  # a library header
        target = inc
    } else {
        local = dir_of(FILENAME) "/" inc
        if (local in exists) target = local
        else if (inc in exists) target = inc
        else {
            print "! " FILENAME ":" FNR ": \"" inc "\" is no file of the program"
            bad = 1
            next
        }
    }
    to = folder_of(target)
    ok = allowed(from, to) || (qt && to == "widgets")
    if (ok && is_qt(target) && !qt) ok = 0
    if (!ok) {
        print "! " FILENAME ":" FNR ": " from (qt ? " (Qt)" : "") " includes " target " (" to (is_qt(target) ? ", Qt" : "") ")"
        bad = 1
    }
    if (FILENAME ~ /\.h$/ && target ~ /\.h$/) print FILENAME " " target
    u = FILENAME
    v = target
    sub(/\.(h|cpp)$/, "", u)
    sub(/\.(h|cpp)$/, "", v)
    if (u != v) print "= " u " " v
}
END { if (bad) print "!" }
' "${files[@]}")

# The circles of units: the strongly connected parts of the units' graph (Tarjan's).
circles=$(grep '^= ' <<< "$out" | awk '
function dir_of(unit) {
    sub(/\/[^\/]*$/, "", unit)
    return unit
}
function visit(v,    i, w) {
    index_of[v] = low[v] = ++counter
    stack[++top] = v
    on[v] = 1
    for (i = 1; i <= outs[v]; ++i) {
        w = out[v, i]
        if (!(w in index_of)) {
            visit(w)
            if (low[w] < low[v]) low[v] = low[w]
        } else if (on[w] && index_of[w] < low[v]) low[v] = index_of[w]
    }
    if (low[v] != index_of[v]) return
    n = 0
    do {
        w = stack[top--]
        on[w] = 0
        part[++n] = w
    } while (w != v)
    if (n < 2) return
    spans = 0
    views = 0
    for (i = 1; i <= n; ++i) {
        if (dir_of(part[i]) != dir_of(part[1])) spans = 1
        if (part[i] ~ /View$/) ++views
    }
    model = dir_of(part[1]) ~ /^(core|peripherals|coprocessors|system)$/
    list = part[1]
    for (i = 2; i <= n; ++i) list = list " " part[i]
    if (spans) print "spans folders: " list
    else if (model && !(n == 2 && views == 1)) print "more than a model and its view: " list
}
!(($2, $3) in seen) {
    seen[$2, $3] = 1
    out[$2, ++outs[$2]] = $3
    units[$2] = units[$3] = 1
}
END { for (u in units) if (!(u in index_of)) visit(u) }
')

status=0
if [ -n "$circles" ]; then
  echo "check-includes: circles of units:" >&2
  sed 's/^/  /' <<< "$circles" >&2
  status=1
fi
if grep -q '^!' <<< "$out"; then
  grep '^! ' <<< "$out" | sed 's/^! /check-includes: /' >&2
  status=1
fi
# Each header paired with itself too, so that one without includes still counts.
loops=$({ grep -v '^[!=]' <<< "$out" || true; printf '%s\n' "${files[@]}" | sed -n 's/.*\.h$/& &/p'; } |
        tsort 2>&1 > /dev/null || true)
if [ -n "$loops" ]; then
  echo "check-includes: headers that include themselves through others:" >&2
  sed 's/^tsort: /  /' <<< "$loops" >&2
  status=1
fi
[ $status -eq 0 ] && echo "check-includes: ${#files[@]} units keep to the map"
exit $status
