#!/usr/bin/env bash
# Fails when an include points upward between the layers of the tree:
#  - src/platform never includes src/app or src/launcher;
#  - a folder of src/app includes only itself and the folders listed before it below
#    (docs/ARCHITECTURE.md gives the same order and what each folder holds).
# Subfolders belong to their top folder (src/app/pages/main/map/ is "pages").
# Usage: scripts/check-layers.sh [tree root]   (default: this repository)
set -euo pipefail

# src/app, bottom to top.
APP_LAYERS=(data theme translations utils models states plugins services widgets pages routes startup main qml)

root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

declare -A rank
for i in "${!APP_LAYERS[@]}"; do rank[${APP_LAYERS[$i]}]=$i; done

# The layer of a path under src/ into $layer: "platform", "launcher", "app:<folder>", or "".
layer_of() {
  case "$1" in
    src/platform/*) layer=platform ;;
    src/launcher/*) layer=launcher ;;
    src/app/*/*)
      layer="${1#src/app/}"
      layer="app:${layer%%/*}"
      ;;
    src/app/*) layer="app:" ;;
    *) layer="" ;;
  esac
}

# Where the compiler finds an include of a file, into $target: beside the file for "...", then the
# include folders of its library; empty when the tree does not hold it (Qt, system).
resolve() {
  local file="$1" quote="$2" inc="$3" base
  local -a bases=()
  if [ "$quote" = '"' ]; then bases+=("${file%/*}"); fi
  case "$file" in
    src/platform/*) bases+=(src/platform src/app src/app/main) ;;
    *) bases+=(src/app src/app/main src/platform) ;;
  esac
  target=""
  for base in "${bases[@]}"; do
    if [ -f "$base/$inc" ]; then
      target="$base/$inc"
      if [[ "$target" == *..* || "$target" == */./* ]]; then
        target="$(realpath -m --relative-to=. "$target")"
      fi
      return
    fi
  done
}

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*(["<])([^">]+)[">]'
failures=0
fail() {
  echo "$1" >&2
  failures=$((failures + 1))
}

mapfile -d '' files < <(find src/platform src/app -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) -print0 2>/dev/null | sort -z)
for file in "${files[@]}"; do
  layer_of "$file"
  if [[ "$layer" == app:* && -z "${rank[${layer#app:}]+x}" ]]; then
    fail "$file: src/app/${layer#app:} is not in the layer order of scripts/check-layers.sh (APP_LAYERS)"
  fi
done

# One pass over every include line of the tree: "file:line:text".
while IFS= read -r hit; do
  file="${hit%%:*}"
  rest="${hit#*:}"
  line="${rest%%:*}"
  text="${rest#*:}"
  [[ "$text" =~ $include_re ]] || continue
  layer_of "$file"
  from="$layer"
  [ "$from" = platform ] || [[ "$from" == app:* && -n "${rank[${from#app:}]+x}" ]] || continue
  resolve "$file" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
  [ -n "$target" ] || continue
  layer_of "$target"
  to="$layer"
  if [ "$from" = platform ]; then
    if [[ "$to" == app:* || "$to" == launcher ]]; then
      fail "$file:$line: includes $target (src/platform never includes the application)"
    fi
  elif [ "$to" = launcher ]; then
    fail "$file:$line: includes $target (src/app never includes the launcher)"
  elif [[ "$to" == app:* && -n "${rank[${to#app:}]+x}" ]] && ((rank[${to#app:}] > rank[${from#app:}])); then
    fail "$file:$line: includes $target (${from#app:} may not include ${to#app:}, which lies above it)"
  fi
done < <(printf '%s\0' "${files[@]}" | xargs -0 grep -H -n '^[[:space:]]*#[[:space:]]*include' || true)

if [ "$failures" -gt 0 ]; then
  echo "check-layers: $failures include(s) point the wrong way (order: ${APP_LAYERS[*]})" >&2
  exit 1
fi
echo "check-layers: ${#files[@]} files include only downward (order: ${APP_LAYERS[*]})"
