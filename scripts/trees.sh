# Sourced by demo.sh and test.sh, in the top directory of the tree: the build
# trees (build/, demo/) stay usable by whoever owns the clone, whoever runs
# the scripts in it.

# Run by root in a clone that is another user's (sudo ./scripts/test.sh), the
# script goes on as that user once root's part (installing packages) is done:
# what it builds is then theirs, their own next run can write it, and the tools
# that insist on their own user's files (Wine's prefix) accept it. Trees that an
# earlier run by root left behind are given back first. Where the owner has no
# account to run as, the script goes on as root and gives the trees back when
# it ends.
#   RunAsTheClonesOwner "$@"   (the script's own arguments)
RunAsTheClonesOwner() {
  [ "$(id -u)" -eq 0 ] || return 0
  local uid gid user home
  uid=$(stat -c %u .)
  gid=$(stat -c %g .)
  [ "$uid" -eq 0 ] && return 0
  chown -R "$uid:$gid" build demo 2>/dev/null || true
  if command -v runuser >/dev/null && user=$(getent passwd "$uid" | cut -d: -f1) &&
    [ -n "$user" ]; then
    home=$(getent passwd "$uid" | cut -d: -f6)
    exec runuser -u "$user" -- env HOME="$home" USER="$user" LOGNAME="$user" \
      "scripts/$(basename "$0")" "$@"
  fi
  # By their full paths: the script may have changed directory by its end.
  trap "chown -R $uid:$gid $(printf '%q' "$PWD")/build $(printf '%q' "$PWD")/demo \
    2>/dev/null || true" EXIT
}

# Run by an ordinary user where an earlier run by another (root, before the
# scripts went on as the clone's owner) left files this user cannot replace:
# said at once, with the command that gives them back, instead of a build that
# fails halfway.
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
