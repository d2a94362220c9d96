# Sourced by the build tools, whose arguments are at most two folders to
# build into: --help answers with the usage; an option, an empty name, a
# name that is not a folder, or a third argument is refused with the usage
# and status 2 before anything is built.
#
#   folder_args <usage> "$@"
folder_args() {
  _usage=$1
  shift
  case ${1-} in
    -h | --help)
      [ $# -eq 1 ] && { echo "usage: $_usage"; exit 0; } ;;
  esac
  _why=""
  if [ $# -gt 2 ]; then
    _why="two folders at most, not $#"
  else
    for _arg in "$@"; do
      case $_arg in
        "") _why="an empty folder name" ;;
        -*) _why="unknown option '$_arg'" ;;
        *) [ -e "$_arg" ] && [ ! -d "$_arg" ] && _why="'$_arg' is not a folder" ;;
      esac
      [ -n "$_why" ] && break
    done
  fi
  if [ -n "$_why" ]; then
    echo "$(basename "$0"): $_why" >&2
    echo "usage: $_usage" >&2
    exit 2
  fi
}
