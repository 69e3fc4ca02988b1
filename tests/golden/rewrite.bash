# Sourced by the golden checks after scratch.bash: whether this run writes the expectations
# instead of checking them. Only scripts/update-golden.sh asks for it, with --rewrite among the
# arguments after the runner and the data set (the others name the replays or demos to take);
# nothing in the environment can turn a check into a rewrite, and a continuous-integration run
# (CI set) refuses it, since a rewrite passes whatever the game did.
rewrite=0
chosen=()
for arg in "${names[@]}"; do
  case "$arg" in
    --rewrite) rewrite=1 ;;
    -*) echo "FAIL: unknown argument $arg (only --rewrite and names)"; exit 2 ;;
    *) chosen+=("$arg") ;;
  esac
done
names=("${chosen[@]}")
if [ $rewrite = 1 ] && [ -n "${CI:-}" ]; then
  echo "FAIL: the golden expectations are never rewritten under CI (CI=$CI)"
  exit 1
fi
