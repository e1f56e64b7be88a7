#!/usr/bin/env bash
# The shipped binaries hold none of JUCE's modal-loop functions: they are
# compiled only with JUCE_MODAL_LOOPS_PERMITTED, which the product leaves out
# (a modal loop inside a plug-in hangs or crashes many hosts). A function of
# the message manager every binary uses must be there, so an empty or
# stripped symbol table cannot pass.
# Usage: no-modal-loops.sh binary...
set -u
source "$(dirname "$0")/../lib/checks.sh"
require_tools "binutils" nm

symbols() { nm -C "$1" 2>/dev/null; }
has_symbol() { symbols "$1" | grep -qF "$2"; }
lacks_symbol() { ! has_symbol "$1" "$2"; }

for binary in "$@"; do
    name=$(basename "$binary")
    check "$name: the message manager is there" has_symbol "$binary" "juce::MessageManager::getInstance()"
    check "$name: no MessageManager::runDispatchLoopUntil" lacks_symbol "$binary" "juce::MessageManager::runDispatchLoopUntil"
    check "$name: no Component::runModalLoop" lacks_symbol "$binary" "juce::Component::runModalLoop"
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
