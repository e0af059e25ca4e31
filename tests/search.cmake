# Byte text, code page and failures.
jichuan_test(byte_text_test SOURCES byte_text_test.cpp LIBS jichuan_search)
# ASCII letters, digits and hex digits.
jichuan_test(ascii_test SOURCES ascii_test.cpp LIBS jichuan_search)
# One argument of a Windows command line.
jichuan_test(command_line_word_test SOURCES command_line_word_test.cpp LIBS jichuan_search)
# Web addresses by their parts.
jichuan_test(address_parts_test SOURCES address_parts_test.cpp LIBS jichuan_search)
jichuan_test(code_page_test SOURCES code_page_test.cpp LIBS jichuan_search)
# Character references decoded for --clean and the store's identities.
jichuan_test(character_references_test SOURCES character_references_test.cpp LIBS jichuan_search)
jichuan_test(failure_test SOURCES failure_test.cpp LIBS jichuan_search)

# ---- Search run and result page scan ----
jichuan_test(search_run_test SOURCES search_run_test.cpp LIBS jichuan_search)
jichuan_test(page_scan_test
  SOURCES page_scan_test.cpp page_scan_reference.cpp
  LIBS jichuan_search)
# ---- end of search run and result page scan ----

# Signs of the engine's verification page.
jichuan_test(verification_marks_test SOURCES verification_marks_test.cpp LIBS jichuan_search)
jichuan_test(code_page_platform_test SOURCES code_page_platform_test.cpp LIBS jichuan_search)
