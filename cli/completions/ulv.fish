# fish completion for ulv: commands, their options and file arguments.
set -l groups creature creatures spawns items check gen
complete -c ulv -f
complete -c ulv -n "not __fish_seen_subcommand_from $groups" -a creature -d 'um arquivo de criatura'
complete -c ulv -n "not __fish_seen_subcommand_from $groups" -a creatures -d 'todas as criaturas numa tabela'
complete -c ulv -n "not __fish_seen_subcommand_from $groups" -a spawns -d 'a lista de spawns'
complete -c ulv -n "not __fish_seen_subcommand_from $groups" -a items -d 'a lista de itens'
complete -c ulv -n "not __fish_seen_subcommand_from $groups" -a check -d 'referências entre os arquivos de uma pasta'
complete -c ulv -n "not __fish_seen_subcommand_from $groups" -a gen -d 'cria uma pasta de trabalho de exemplo'
complete -c ulv -n "not __fish_seen_subcommand_from $groups" -l version -d 'mostra a versão'
complete -c ulv -s h -l help -d 'explica o comando'

complete -c ulv -n "__fish_seen_subcommand_from creature; and not __fish_seen_subcommand_from show pack" -a 'show pack'
complete -c ulv -n "__fish_seen_subcommand_from creatures; and not __fish_seen_subcommand_from table apply" -a 'table apply'
complete -c ulv -n "__fish_seen_subcommand_from spawns; and not __fish_seen_subcommand_from check show pack map" -a 'check show pack map'
complete -c ulv -n "__fish_seen_subcommand_from items; and not __fish_seen_subcommand_from check show pack" -a 'check show pack'

# File arguments once a command is chosen.
complete -c ulv -n "__fish_seen_subcommand_from show pack table apply check map gen" -F

complete -c ulv -n "__fish_seen_subcommand_from show check table" -l json -d 'JSON para scripts'
complete -c ulv -n "__fish_seen_subcommand_from table map" -s o -r -F -d 'o arquivo de saída'
complete -c ulv -n "__fish_seen_subcommand_from apply" -l dry-run -d 'mostra e não grava'
complete -c ulv -n "__fish_seen_subcommand_from spawns; and __fish_seen_subcommand_from pack" -l drop-invalid -d 'grava só as entradas que passam no teste'
complete -c ulv -n "__fish_seen_subcommand_from map" -l size -x -d 'pixels, de 256 a 4096'
complete -c ulv -n "__fish_seen_subcommand_from map" -l labels -d 'o Leader de cada rota'
complete -c ulv -n "__fish_seen_subcommand_from items; and __fish_seen_subcommand_from show pack" -l layout -x -a 'read written'
complete -c ulv -n "__fish_seen_subcommand_from check; and not __fish_seen_subcommand_from spawns items" -l items -r -F -d 'a lista de itens'
complete -c ulv -n "__fish_seen_subcommand_from gen" -l creatures -x
complete -c ulv -n "__fish_seen_subcommand_from gen" -l spawns -x
complete -c ulv -n "__fish_seen_subcommand_from gen" -l items -x
complete -c ulv -n "__fish_seen_subcommand_from gen" -l seed -x
