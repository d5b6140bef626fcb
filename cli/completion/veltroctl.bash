# bash completion for veltroctl
_veltroctl() {
    local cur prev command i
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    local commands="account add categories describe help install list login md5 remove run split tag upload version"
    local login="--user --password-stdin --remember --forget"
    local add="--ptype --mtype --mode --lock-password-stdin --desc --desc-file --yes"

    # The command is the first word that is neither an option nor the folder after --folder.
    command=
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --folder) ((i++)) ;;
            -*) ;;
            *) command=${COMP_WORDS[i]}; break ;;
        esac
    done

    case $prev in
        --folder) COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --desc-file) COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --type) COMPREPLY=($(compgen -W "1 2 3" -- "$cur")); return ;;
        --bits) COMPREPLY=($(compgen -W "16 32" -- "$cur")); return ;;
        --mode) COMPREPLY=($(compgen -W "shared private locked" -- "$cur")); return ;;
        --on-existing) COMPREPLY=($(compgen -W "ask overwrite resume cancel" -- "$cur")); return ;;
        --user | --ptype | --mtype | --ext | --desc) return ;;
    esac

    local options
    case $command in
        "") COMPREPLY=($(compgen -W "$commands --folder --help --version" -- "$cur")); return ;;
        help) COMPREPLY=($(compgen -W "$commands" -- "$cur")); return ;;
        account) options="--json $login" ;;
        add) options="$add $login" ;;
        categories) options="--ext --ptype --json $login" ;;
        describe) options="--type --full --json" ;;
        install) options="--accept" ;;
        list) options="--json" ;;
        login) options="$login" ;;
        md5) options="--bits" ;;
        run) options="--on-existing $login" ;;
        split) options="--type" ;;
        upload) options="$add --on-existing $login" ;;
        version) options="--json" ;;
    esac
    options="$options --help"
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    elif [[ $command == add || $command == upload || $command == tag ]]; then
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -o filenames -F _veltroctl veltroctl
