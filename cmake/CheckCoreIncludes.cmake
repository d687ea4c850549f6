# Fails when a file of src/core includes anything but src/core itself and the C++ standard
# library: the core stays free of operating-system, plugin-interface, cairo and editor headers.
# Threads, locks and files are left out on purpose: the core shares data through atomics and
# reads no file (the Windows compiler's thread model has no std::mutex or std::thread anyway).
#   cmake -DCORE_DIR=<src/core> -DSTAMP=<file written when the check passes> -P CheckCoreIncludes.cmake
set(allowed_standard_headers
  algorithm any array atomic bit bitset cassert cctype cerrno cfloat charconv chrono cinttypes
  climits cmath compare concepts cstddef cstdint cstdio cstdlib cstring cwchar cwctype deque
  exception functional initializer_list iomanip ios iosfwd istream iterator limits list map
  memory new numbers numeric optional ostream queue random ranges ratio set span sstream stack
  stdexcept string string_view system_error tuple type_traits typeinfo unordered_map
  unordered_set utility valarray variant vector version)

file(GLOB core_files "${CORE_DIR}/*.h" "${CORE_DIR}/*.cpp")
set(faults "")
foreach(file IN LISTS core_files)
  file(STRINGS "${file}" include_lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS include_lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"core/[A-Za-z0-9_]+\\.h\"")
      continue()
    endif()
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([a-z_]+)>")
      list(FIND allowed_standard_headers "${CMAKE_MATCH_1}" position)
      if(position GREATER -1)
        continue()
      endif()
    endif()
    string(APPEND faults "\n  ${file}: ${line}")
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "src/core may include only src/core and the C++ standard library:${faults}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
