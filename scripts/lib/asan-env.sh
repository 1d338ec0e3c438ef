# Sourced by the scripts that run tests under AddressSanitizer and UndefinedBehaviorSanitizer: the
# options every such run uses. Expects $root, the checkout.
export ASAN_OPTIONS="detect_leaks=1 abort_on_error=0 ${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/scripts/asan-suppressions.txt print_suppressions=0 ${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 ${UBSAN_OPTIONS:-}"
