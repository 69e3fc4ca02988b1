# Sourced by the end-to-end scripts and the golden checks: the scripts' shared helpers
# (scripts/common.sh: fail, field, xvfb_start, at_exit...), the runner and the data set from the
# arguments, and a scratch folder holding a copy of the data set (gone on exit), so no check
# touches the build's own data or another check's files. Sets runner, data, here (the folder of
# this file) and work.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"
runner="$1"
data="$2"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
at_exit rm -rf "$work"
cp -r "$data" "$work/data"
