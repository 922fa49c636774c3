if(NOT EXISTS "${DATA_FILE}")
  file(WRITE "${DATA_FILE}" "")
endif()
