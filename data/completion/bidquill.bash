# bash completion for bidquill                               -*- shell-script -*-
# The options come from the program's own `bidquill --help`, so that every option it has is
# offered; one that --help shows with a value (`--check <PAGE.html>`) is followed by a file name,
# as is the program itself (the template to open).

_bidquill() {
  local cur prev words cword
  _init_completion || return

  if [[ $prev == -* ]] &&
    "$1" --help 2>/dev/null | grep -qE -- "^ +(-[^ ,]+, )*${prev//[^A-Za-z0-9-]/} <"; then
    _filedir
    return
  fi
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '$(_parse_help "$1")' -- "$cur"))
    return
  fi
  _filedir
} &&
  complete -F _bidquill bidquill
