# Sourced by the golden checks: whether this run writes the expectations instead of checking
# them. Only scripts/update-golden.sh asks for it, with --rewrite after the runner and the data
# set; nothing in the environment can turn a check into a rewrite, and a continuous-integration
# run (CI set) refuses it, since a rewrite passes whatever the game did.
rewrite=0
if [ "${3:-}" = --rewrite ]; then
  if [ -n "${CI:-}" ]; then
    echo "FAIL: the golden expectations are never rewritten under CI (CI=$CI)"
    exit 1
  fi
  rewrite=1
elif [ -n "${3:-}" ]; then
  echo "FAIL: unknown argument $3 (only --rewrite)"
  exit 2
fi
