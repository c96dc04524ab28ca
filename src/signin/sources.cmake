# The sign-in side of the program, part of orvek_app: the sharing switch, the
# sign-in commands and jobs, the start-up hand-off and the signed-out watch.
target_sources(orvek_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/codes.cc
  ${CMAKE_CURRENT_LIST_DIR}/commands.cc
  ${CMAKE_CURRENT_LIST_DIR}/handoff.cc
  ${CMAKE_CURRENT_LIST_DIR}/jobs.cc
  ${CMAKE_CURRENT_LIST_DIR}/switch.cc
  ${CMAKE_CURRENT_LIST_DIR}/watch.cc)
target_link_libraries(orvek_app PRIVATE orvek_signin_net orvek_signin_url orvek_vault)
