# Sourced by the end-to-end scripts and the golden checks: the scripts' shared helpers
# (scripts/common.sh: fail, field, xvfb_start, at_exit...), the runner and the data set from the
# arguments, and a scratch folder holding a copy of the data set (gone on exit), so no check
# touches the build's own data or another check's files. Sets runner, data, here (the folder of
# this file) and work; further arguments are the names of the golden replays or kept demos to
# run alone, and picked NAME says whether NAME is one of them (every name is when none is given).
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"
runner="$1"
data="$2"
names=("${@:3}")
picked() {
  [ ${#names[@]} = 0 ] || [[ " ${names[*]} " == *" $1 "* ]]
}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
at_exit rm -rf "$work"
cp -r "$data" "$work/data"
