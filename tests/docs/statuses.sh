# shellcheck shell=bash
# The exit statuses and messages of tabmix, from one representative run of each, for the
# checks of the documents that list them (tests/docs/check, tests/man/check). Sourced.
#
#   run_cases <tabmix> <directory>   runs each case in a directory of its own under
#                                    <directory> (what is done first with tabmix on PATH),
#                                    and fills case_command, case_status and case_stderr
#   shown_matches <template> <line> <case>   whether a message shown in a document with
#                                    placeholders (<level>, <name>, <reason>...) is <line>
#                                    as the case's run printed it
#   check_statuses <document> <list> [all|shown]   the document's list of exit statuses
#                                    against the cases: <list> has a line "<status><tab>
#                                    <message>" for each message shown with a status,
#                                    "<status><tab>" for a status shown without one. With
#                                    "all" (the default) each message of a case must be
#                                    shown with its status, with "shown" the messages shown
#                                    need only be right. Calls fail on a difference.

# The options, level and name of each run, what is done before it in its directory, and any
# arguments after the name, separated by '|'; a level or a name "(none)" is not given. A
# status or a message that a document lists needs a case here.
cases=(
  "|10|x|"                # the table written: 0, nothing on standard error
  "|12abc|x|"             # a level that is not all digits: 0 and a warning
  "|10|a-b|"              # bw_a-b is not a C identifier: 0 and a warning
  "--c-source|10|_x|"     # names with "__" in the pair: 0 and a warning
  "|99999999999|x|"       # a level outside the signed 32-bit range
  "|10|y|mkdir bw_y"      # a directory where the table goes: the table cannot be written
  "-C missing|10|x|"      # a directory to work in that is not there
  "--foo|10|x|"           # an unknown option
  "-C ''|10|x|"           # an empty value
  "--c|10|x|"             # an abbreviation of two options
  "-q|10|x||-C"           # an option without its value
  "--quiet=1|10|x|"       # a value for an option that takes none
  "--element-type=a|10|x|"            # an element type without --c-source
  "--include=a|10|x|"                 # a header without --c-source
  "--c-source '--element-type=a;b'|10|x|"     # a type that would end the declaration
  "--c-source '--element-type=a/*'|10|x|"     # a type with a comment in it
  "--c-source \$'--element-type=a\tb'|10|x|"  # a type with a control character
  "--c-source \$'--include=a\nb'|10|x|"       # a header with a control character
  "--c-source|10|a-b|"    # with --c-source, a bw_<name> that is no C identifier
  "--c-source '--include=a>b'|10|x|"  # a header that no #include line takes
  "--c-source '--include=\"a\"b\"'|10|x|"  # a quoted header with a quote in it
  "--c-source '--include=<a'|10|x|"         # a header in <> without its '>'
  "--c-source '--include=\"a'|10|x|"        # a header in "" without its closing '"'
  "-q|(none)|(none)|"     # an option, and neither level nor name
  "-q|10|(none)|"         # an option, and no name
  "-q|12abc|x|"           # an option, and a level that is not a plain integer
  "-q|10|x||y"            # an option, and an operand after the name
  "--c-source|10|p|mkdir bw_p.c"        # a directory where the pair's definition goes
  "--c-source|10|q|mkdir bw_q.h"        # a directory where the pair's header goes
  "--check|5|x|tabmix 7 x >/dev/null"   # a table of another level than the one checked
  "--check|5|y|mkdir bw_y"              # a directory where the checked table should be
  "--check|5|f/x|touch bw_f"            # a checked table that cannot be read: bw_f is a file
  "--check|5|z|"                        # a checked table that is missing
  "--check|5|w|echo old >bw_w"          # a checked table that is no level's
  "--check|5|c|tabmix -q 5 c && sed -i 's/\$/\r/' bw_c"   # a checked table with CR LF line ends
  "--check|5|n|tabmix -q 5 n && truncate -s -1 bw_n"      # ... without its last newline
  "--check|5|m|tabmix -q 5 m && echo more >>bw_m"         # ... with more after its end
  # A checked pair whose header is another level's.
  "--check --c-source|5|h|tabmix -q --c-source 7 h && mv bw_h.h h && tabmix -q --c-source 5 h && mv h bw_h.h"
)

run_cases() {
  local tabmix=$1 work=$2 i options level name setup after operands
  mkdir -p "$work/bin"
  ln -sf "$tabmix" "$work/bin/tabmix"
  case_command=() case_status=() case_stderr=() case_level=() case_name=()
  for i in "${!cases[@]}"; do
    IFS='|' read -r options level name setup after <<<"${cases[i]}"
    mkdir -p "$work/case$i"
    (cd "$work/case$i" && PATH="$work/bin:$PATH" bash -c "$setup")
    operands=()
    [[ $level == "(none)" ]] || operands+=("$level")
    [[ $name == "(none)" ]] || operands+=("$name")
    set +e
    # shellcheck disable=SC2086 # the options and the arguments after the name are words
    (cd "$work/case$i" && eval "exec \"\$tabmix\" $options \"\${operands[@]}\" $after") \
      >/dev/null 2>"$work/case$i.err"
    case_status[i]=$?
    set -e
    case_command[i]="tabmix${options:+ $options}${operands[*]:+ ${operands[*]}}${after:+ $after}"
    case_stderr[i]=$(cat "$work/case$i.err")
    case_level[i]=$level
    case_name[i]=$name
  done
}

# The text as a glob pattern that matches only itself.
glob_literal() { sed 's/[][*?\\]/\\&/g' <<<"$1"; }

shown_matches() {
  local rest=$1 pattern="" literal placeholder
  local re='^([^<]*)<([^<>]+)>(.*)$'
  while [[ $rest =~ $re ]]; do
    literal=${BASH_REMATCH[1]} placeholder=${BASH_REMATCH[2]} rest=${BASH_REMATCH[3]}
    pattern+=$(glob_literal "$literal")
    case $placeholder in
      level | text) pattern+=$(glob_literal "${case_level[$3]}") ;;
      name) pattern+=$(glob_literal "${case_name[$3]}") ;;
      *) pattern+='?*' ;;
    esac
  done
  pattern+=$(glob_literal "$rest")
  # shellcheck disable=SC2053 # a pattern
  [[ $2 == $pattern ]]
}

check_statuses() {
  local document=$1 list=$2 messages=${3:-all} i status shown line found cased
  # Each case's status is listed, with a message for each line it prints but its warnings.
  for i in "${!case_status[@]}"; do
    status=${case_status[i]}
    grep -q "^$status"$'\t' <<<"$list" ||
      fail "$document lists no exit status $status, which '${case_command[i]}' gives"
    [[ $messages == all ]] || continue
    while IFS= read -r line; do
      [[ -n $line && $line != 'tabmix: warning: '* ]] || continue
      found=false
      while IFS= read -r shown; do
        if [[ -n $shown ]] && shown_matches "$shown" "$line" "$i"; then found=true; fi
      done < <(grep "^$status"$'\t' <<<"$list" | cut -f2-)
      $found && continue
      shown=$(grep "^$status"$'\t' <<<"$list" | cut -f2- | grep . | paste -sd '|') &&
        shown="'$shown'" || shown="no message"
      fail "$document: status $status is shown with $shown, but '${case_command[i]}' prints '$line'"
    done <<<"${case_stderr[i]}"
  done
  # Each status listed has a case, and each message shown is a line of one of them.
  while IFS=$'\t' read -r status shown; do
    cased=false found=false
    for i in "${!case_status[@]}"; do
      [[ ${case_status[i]} == "$status" ]] || continue
      cased=true
      if [[ -z $shown ]]; then found=true; fi
      while IFS= read -r line; do
        if [[ -n $shown ]] && shown_matches "$shown" "$line" "$i"; then found=true; fi
      done <<<"${case_stderr[i]}"
    done
    $cased || fail "$document lists exit status $status, which no case of" \
      "tests/docs/statuses.sh gives: add a run that shows it"
    $found || fail "$document: status $status is shown with '$shown', which no run with that" \
      "status prints"
  done <<<"$list"
}
