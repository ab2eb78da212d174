#!/usr/bin/env bash
# Runs a Windows program under wine, quietly, in a prefix of its own unless
# WINEPREFIX names one; the first run creates the prefix, which takes a while.
set -euo pipefail
export WINEDEBUG=${WINEDEBUG:--all}
# Wine spells the Windows names of files in the locale's charset; file names
# here are UTF-8, whatever locale the caller has; KALVETTA_WINE_LOCALE names
# another UTF-8 locale, for a run in its code page.
export LC_ALL=${KALVETTA_WINE_LOCALE:-C.UTF-8}
export WINEPREFIX=${WINEPREFIX:-${TMPDIR:-/tmp}/kalvetta-wine-$(id -u)}
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1 || true
fi
exec "$wine" "$@"
