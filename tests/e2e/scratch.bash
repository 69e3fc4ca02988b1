# Sourced by the end-to-end scripts and the golden checks: the runner and the data set from the
# arguments, and a scratch folder holding a copy of the data set (gone on exit), so no check
# touches the build's own data or another check's files. Sets runner, data, here (the folder of
# this file) and work.
runner="$1"
data="$2"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$data" "$work/data"
