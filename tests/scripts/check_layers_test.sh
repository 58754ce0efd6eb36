#!/usr/bin/env bash
# scripts/check-layers.sh on small trees: it passes on includes that point down or stay in their
# folder, and fails, naming the file and line, on each kind of upward include.
set -uo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# A tree with a few layers and only downward includes.
make_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"/src/{platform/reactive,app/utils,app/models,app/services/link,app/pages/main/map,app/routes,launcher}
  cd "$work/tree"
  echo '#pragma once' > src/platform/reactive/observable.h
  printf '#pragma once\n#include "observable.h"\n#include <QObject>\n' > src/platform/reactive/router.h
  printf '#pragma once\n#include <reactive/observable.h>\n' > src/app/utils/log_util.h
  printf '#pragma once\n#include "utils/log_util.h"\n' > src/app/models/record.h
  printf '#pragma once\n#include "models/record.h"\n#include "../../utils/log_util.h"\n' > src/app/services/link/link.h
  printf '#include "map_state.h"\n#include "services/link/link.h"\n#include <reactive/router.h>\n' > src/app/pages/main/map/map_state.cpp
  echo '#pragma once' > src/app/pages/main/map/map_state.h
  printf '#include "pages/main/map/map_state.h"\n' > src/app/routes/app_pages.cpp
  printf '#include "routes/app_pages.h"\n' > src/launcher/main.cpp
  echo '#pragma once' > src/app/routes/app_pages.h
}

expect() { # expect <pass|fail> <what> [text the report must hold]
  local want="$1" what="$2" needle="${3:-}" out rc
  out="$("$check" "$work/tree" 2>&1)"
  rc=$?
  if { [ "$want" = pass ] && [ $rc -ne 0 ]; } || { [ "$want" = fail ] && [ $rc -eq 0 ]; }; then
    echo "FAIL: $what: expected $want, exit $rc"$'\n'"$out"
    failures=$((failures + 1))
  elif [ -n "$needle" ] && ! grep -qF -- "$needle" <<<"$out"; then
    echo "FAIL: $what: the report lacks \"$needle\""$'\n'"$out"
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

make_tree
expect pass "downward and same-folder includes"

make_tree
printf '#include "pages/main/map/map_state.h"\n' >> src/app/services/link/link.h
expect fail "services including pages" "src/app/services/link/link.h:4: includes src/app/pages/main/map/map_state.h"

make_tree
printf '#include "routes/app_pages.h"\n' >> src/app/pages/main/map/map_state.cpp
expect fail "a page subfolder including routes" "pages may not include routes"

make_tree
printf '#include "../models/record.h"\n' >> src/app/utils/log_util.h
expect fail "a relative upward include" "utils may not include models"

make_tree
printf '#include <utils/log_util.h>\n' >> src/platform/reactive/router.h
expect fail "platform including the application" "src/platform never includes the application"

make_tree
mkdir -p src/app/gadgets && echo '#pragma once' > src/app/gadgets/x.h
expect fail "a folder outside the order" "src/app/gadgets is not in the layer order"

[ $failures -eq 0 ] || exit 1
