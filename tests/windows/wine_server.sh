#!/bin/sh
# SPDX-License-Identifier: MIT
# The wine server of the build's prefix for one run of the tests.
#   wine_server.sh start|stop WINE WINESERVER
# start makes the prefix when it is not there yet and keeps one server,
# with wine's own services, running until stop: each test then starts its
# program in a prefix that is ready, and no service that a test's program
# would start holds the test's output open after the program has ended.
# Every output goes to /dev/null, for the same reason. The environment
# (WINEPREFIX, the locale) is the tests' own.
set -eu
action=$1 wine=$2 wineserver=$3
case $action in
    start)
        # A server left from the build's test discovery ends first, so that
        # the one started here is the one that stays.
        "$wineserver" -w </dev/null >/dev/null 2>&1 || true
        "$wineserver" -p </dev/null >/dev/null 2>&1
        "$wine" wineboot </dev/null >/dev/null 2>&1
        ;;
    stop)
        "$wineserver" -k </dev/null >/dev/null 2>&1 || true
        ;;
    *)
        echo "usage: $0 start|stop WINE WINESERVER" >&2
        exit 2
        ;;
esac
