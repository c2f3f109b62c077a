# Sourced by demo.sh and test.sh, in the top directory of the tree: the build
# trees (build/, demo/) stay usable by whoever owns the clone, whoever runs
# the scripts in it.

# Run by root in a clone that is another user's (sudo ./scripts/test.sh),
# whatever it makes there is given back to that user when the script ends, so
# that their own next run can write it.
GiveTreesBackOnExit() {
  local owner top
  owner=$(stat -c %u:%g .)
  top=$(printf '%q' "$PWD")
  # By their full paths: the script may have changed directory by its end.
  if [ "$(id -u)" -eq 0 ] && [ "$owner" != "0:0" ]; then
    trap "chown -R $owner $top/build $top/demo 2>/dev/null || true" EXIT
  fi
}

# Run by an ordinary user where an earlier run by another (root, before the
# trees were given back) left files this user cannot replace: said at once,
# with the command that gives them back, instead of a build that fails halfway.
CheckTreesAreMine() {
  local me other
  me=$(id -u)
  [ "$me" -eq 0 ] && return 0
  other=$(find build demo ! -user "$me" -print -quit 2>/dev/null || true)
  if [ -n "$other" ]; then
    echo "$(basename "$0"): $other belongs to $(stat -c %U "$other"), not to you;" \
      "give the trees back first: sudo chown -R $(id -un): build demo" >&2
    exit 1
  fi
}
