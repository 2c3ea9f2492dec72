# Sourced by the scripts that build another revision beside the work tree (batch-golden.sh,
# bench-compare.sh): rev_tree PREFIX sets tmp, a temporary folder under /tmp, and tree, the
# path of a git worktree in it (made by the caller), both removed when the script exits.
rev_tree() {
  tmp=$(mktemp -d "/tmp/$1.XXXXXX")
  tree="$tmp/tree"
  trap 'git -C "$here" worktree remove --force "$tree" >/dev/null 2>&1 || true
        rm -rf "$tmp"
        git -C "$here" worktree prune >/dev/null 2>&1 || true' EXIT
}
