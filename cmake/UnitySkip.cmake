# Files a unity build compiles on their own (see COMTORVA_UNITY in ComTorva.cmake), as paths
# below the checkout. A file belongs here when a name at its file level (anonymous namespace,
# static function, macro, alias) clashes with another file of the same target, or when it must
# stay an object file of its own.
set(COMTORVA_UNITY_SKIP
  # The fuzz target of the file reader wraps the checksum comparison at link time (ld --wrap),
  # which needs the comparison apart from the reader that calls it.
  model/SteArchive.cpp
  # The kernel's own termios structure (for any baud rate) clashes with the C library's.
  quillo/SerialSpeed.cpp
)

# comtorva_unity_skip(): marks the files above in every folder of the tree, so each target
# that lists one of them compiles it on its own. Called once, at the end of the top level.
function(comtorva_unity_skip)
  set(dirs)
  set(queue ${PROJECT_SOURCE_DIR})
  while(queue)
    list(POP_FRONT queue dir)
    list(APPEND dirs ${dir})
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND queue ${subdirs})
  endwhile()
  list(TRANSFORM COMTORVA_UNITY_SKIP PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE files)
  if(files)
    set_source_files_properties(${files} DIRECTORY ${dirs} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()
