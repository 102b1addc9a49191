#!/bin/sh
# Fails when code outside src/platform/ includes SDL or operating-system headers.
src="${1:?usage: check_layering.sh SRC_DIR}"
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL[^>"]*|sys/[^>"]*|netinet/[^>"]*|arpa/[^>"]*|unistd\.h|fcntl\.h|dlfcn\.h|pthread\.h|poll\.h|netdb\.h|signal\.h|spawn\.h|dirent\.h|termios\.h|fluidsynth[^>"]*|libsecret[^>"]*|windows\.h)[>"]'
bad=$(find "$src" -path "$src/platform" -prune -o \( -name '*.cpp' -o -name '*.h' \) -print \
      | xargs grep -nE "$pattern" 2>/dev/null)
if [ -n "$bad" ]; then
  echo "These files outside src/platform/ include SDL or OS headers; call platform:: instead:"
  echo "$bad"
  exit 1
fi
echo "platform boundary holds"
