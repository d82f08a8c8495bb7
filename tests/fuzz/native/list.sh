#!/usr/bin/env bash
# The native fuzz targets of KxLib, one a line.
exec cat "$(dirname "$0")/targets.txt"
