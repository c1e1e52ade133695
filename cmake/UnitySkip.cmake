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
  tests/dialogs/test_write_query.cpp
  tests/dialogs/test_transmitter_dialog.cpp
  tests/dialogs/test_transmitter_sim.cpp
  tests/pages/test_page_kurvenaufnahme_job.cpp
  tests/dialogs/test_ordernumber_dialog.cpp
  tests/dialogs/test_ordernumber_sim.cpp
  tests/pages/test_page_busstatus_live.cpp
  tests/pages/test_page_sonstiges_rules.cpp
  tests/dialogs/test_curverec_dialog.cpp
  tests/dialogs/test_curverec_sim.cpp
  tests/dialogs/test_miradex_dialog.cpp
  tests/dialogs/test_miradex_sim.cpp
  tests/dialogs/test_newset_frame.cpp
  tests/dialogs/test_potdev_dialog.cpp
  tests/dialogs/test_potdev_frame.cpp
  tests/dialogs/test_recording_dialog.cpp
  tests/pages/test_page_beobachten.cpp
  tests/pages/test_page_beobachten_live.cpp
  tests/pages/test_page_busstatus.cpp
  tests/pages/test_page_diagnose.cpp
  tests/pages/test_page_einausgaenge.cpp
  tests/pages/test_page_einstellungen.cpp
  tests/pages/test_page_geraetezustand.cpp
  tests/pages/test_page_kurvenaufnahme.cpp
  tests/pages/test_page_profinet.cpp
  tests/pages/test_page_service.cpp
  tests/pages/test_page_settings_transfer.cpp
  tests/pages/test_page_sonstiges.cpp
  tests/pages/test_page_swoptionen.cpp
  app/ParApp.cpp
  app/DataSheetContent2.cpp
  app/MainFrameFile.cpp
  tests/controls/test_own_static.cpp
  tests/controls/test_graph_axes.cpp
  dialogs/DiaNIPTausch.cpp
  pages/PageBusstatus.cpp
  pages/PageSonstiges.cpp
  pages/PageSwOptionen.cpp
  pages/PageSwOptionenHandlers.cpp
  tests/controls/test_history_combo.cpp
  tests/dialogs/test_cancel_under_service_dialogs.cpp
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
