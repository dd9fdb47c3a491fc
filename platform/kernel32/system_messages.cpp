#include "platform/kernel32/system_messages.h"

#include <map>

#include "platform/base/codepage.h"

namespace nrv {
namespace {

struct SystemMessage {
    DWORD code;
    const char* text;  // UTF-8, without the line break
};

const SystemMessage kSystemMessages[] = {
    {ERROR_SUCCESS, "A operação foi concluída com êxito."},
    {ERROR_INVALID_FUNCTION, "Função incorreta."},
    {ERROR_FILE_NOT_FOUND, "O sistema não pode encontrar o arquivo especificado."},
    {ERROR_PATH_NOT_FOUND, "O sistema não pode encontrar o caminho especificado."},
    {ERROR_TOO_MANY_OPEN_FILES, "O sistema não pode abrir o arquivo: há arquivos abertos demais."},
    {ERROR_ACCESS_DENIED, "Acesso negado."},
    {ERROR_INVALID_HANDLE, "O identificador é inválido."},
    {ERROR_NOT_ENOUGH_MEMORY, "Não há memória suficiente para processar este comando."},
    {ERROR_BAD_FORMAT, "Foi feita uma tentativa de carregar um programa com formato incorreto."},
    {ERROR_INVALID_DATA, "Os dados são inválidos."},
    {ERROR_OUTOFMEMORY, "Não há memória suficiente para concluir esta operação."},
    {ERROR_NO_MORE_FILES, "Não há mais arquivos."},
    {ERROR_NOT_READY, "O dispositivo não está pronto."},
    {ERROR_WRITE_FAULT, "O sistema não pode gravar no dispositivo especificado."},
    {ERROR_READ_FAULT, "O sistema não pode ler do dispositivo especificado."},
    {ERROR_SHARING_VIOLATION,
     "O processo não pode acessar o arquivo porque ele está sendo usado por outro processo."},
    {ERROR_HANDLE_EOF, "O fim do arquivo foi atingido."},
    {ERROR_NOT_SUPPORTED, "A solicitação não é suportada."},
    {ERROR_FILE_EXISTS, "O arquivo já existe."},
    {ERROR_INVALID_PARAMETER, "O parâmetro está incorreto."},
    {ERROR_BROKEN_PIPE, "O pipe foi fechado."},
    {ERROR_BUFFER_OVERFLOW, "O nome de arquivo é longo demais."},
    {ERROR_DISK_FULL, "Não há espaço suficiente no disco."},
    {ERROR_CALL_NOT_IMPLEMENTED, "Esta função não é suportada neste sistema."},
    {ERROR_INSUFFICIENT_BUFFER,
     "A área de dados passada para uma chamada do sistema é pequena demais."},
    {ERROR_INVALID_NAME,
     "A sintaxe do nome de arquivo, do nome de diretório ou do rótulo do volume está incorreta."},
    {ERROR_MOD_NOT_FOUND, "O módulo especificado não foi encontrado."},
    {ERROR_PROC_NOT_FOUND, "O procedimento especificado não foi encontrado."},
    {ERROR_BAD_PATHNAME, "O caminho especificado é inválido."},
    {ERROR_BUSY, "O recurso solicitado está em uso."},
    {ERROR_ALREADY_EXISTS, "Não é possível criar um arquivo já existente."},
    {ERROR_BAD_EXE_FORMAT, "O arquivo não é um aplicativo válido."},
    {ERROR_ENVVAR_NOT_FOUND, "O sistema não pode encontrar a opção de ambiente digitada."},
    {ERROR_FILENAME_EXCED_RANGE, "O nome do arquivo ou a extensão é longo demais."},
    {ERROR_SEM_TIMEOUT, "O tempo limite do semáforo expirou."},
    {ERROR_PIPE_BUSY, "Todas as instâncias do pipe estão ocupadas."},
    {ERROR_NO_DATA, "O pipe está sendo fechado."},
    {ERROR_PIPE_NOT_CONNECTED, "Não há processo na outra extremidade do pipe."},
    {ERROR_MORE_DATA, "Há mais dados disponíveis."},
    {WAIT_TIMEOUT, "A operação de espera atingiu o tempo limite."},
    {ERROR_NO_MORE_ITEMS, "Não há mais dados disponíveis."},
    {ERROR_DIRECTORY, "O nome do diretório é inválido."},
    {ERROR_NOT_OWNER, "Tentativa de liberar um mutex que não pertence ao chamador."},
    {ERROR_PARTIAL_COPY,
     "Apenas parte de uma solicitação de leitura ou gravação de memória foi concluída."},
    {ERROR_MR_MID_NOT_FOUND,
     "O sistema não pode encontrar o texto da mensagem solicitada no arquivo de mensagens."},
    {ERROR_INVALID_ADDRESS, "Tentativa de acessar um endereço inválido."},
    {ERROR_PIPE_CONNECTED, "Há um processo na outra extremidade do pipe."},
    {ERROR_PIPE_LISTENING, "Aguardando um processo abrir a outra extremidade do pipe."},
    {ERROR_OPERATION_ABORTED,
     "A operação de E/S foi anulada porque um thread foi encerrado ou por solicitação de um "
     "aplicativo."},
    {ERROR_IO_PENDING, "Operação de E/S sobreposta em andamento."},
    {ERROR_NOACCESS, "Acesso inválido ao local de memória."},
    {ERROR_CANTOPEN, "A chave do Registro de configuração não pôde ser aberta."},
    {ERROR_CANTREAD, "A chave do Registro de configuração não pôde ser lida."},
    {ERROR_CANTWRITE, "A chave do Registro de configuração não pôde ser gravada."},
    {ERROR_REGISTRY_RECOVERED,
     "Um dos arquivos do banco de dados do Registro teve de ser recuperado, e a recuperação foi "
     "concluída com êxito."},
    {ERROR_REGISTRY_CORRUPT, "O Registro está danificado."},
    {ERROR_REGISTRY_IO_FAILED,
     "Uma operação de E/S iniciada pelo Registro falhou de modo irrecuperável."},
    {ERROR_NOT_REGISTRY_FILE,
     "O sistema tentou carregar ou restaurar um arquivo no Registro, mas o arquivo especificado "
     "não tem o formato de um arquivo do Registro."},
    {ERROR_KEY_DELETED,
     "Tentativa de operação ilegal em uma chave do Registro marcada para exclusão."},
    {ERROR_KEY_HAS_CHILDREN,
     "Não é possível criar um vínculo simbólico em uma chave do Registro que já tem subchaves ou "
     "valores."},
    {ERROR_DEPENDENT_SERVICES_RUNNING,
     "Um controle de parada foi enviado a um serviço do qual outros serviços em execução "
     "dependem."},
    {ERROR_INVALID_SERVICE_CONTROL, "O controle solicitado não é válido para este serviço."},
    {ERROR_SERVICE_REQUEST_TIMEOUT,
     "O serviço não respondeu à solicitação de início ou de controle em tempo hábil."},
    {ERROR_SERVICE_NO_THREAD, "Não foi possível criar um thread para o serviço."},
    {ERROR_SERVICE_DATABASE_LOCKED, "O banco de dados de serviços está bloqueado."},
    {ERROR_SERVICE_ALREADY_RUNNING, "Uma instância do serviço já está em execução."},
    {ERROR_INVALID_SERVICE_ACCOUNT,
     "O nome da conta é inválido ou não existe, ou a senha da conta especificada é inválida."},
    {ERROR_SERVICE_DISABLED,
     "O serviço não pode ser iniciado porque está desativado ou porque não há dispositivos "
     "ativados associados a ele."},
    {ERROR_SERVICE_DOES_NOT_EXIST, "O serviço especificado não existe como serviço instalado."},
    {ERROR_SERVICE_CANNOT_ACCEPT_CTRL,
     "O serviço não pode aceitar mensagens de controle neste momento."},
    {ERROR_SERVICE_NOT_ACTIVE, "O serviço não foi iniciado."},
    {ERROR_FAILED_SERVICE_CONTROLLER_CONNECT,
     "O processo do serviço não pôde se conectar ao controlador de serviço."},
    {ERROR_EXCEPTION_IN_SERVICE,
     "Ocorreu uma exceção no serviço ao tratar a solicitação de controle."},
    {ERROR_SERVICE_SPECIFIC_ERROR, "O serviço retornou um código de erro específico do serviço."},
    {ERROR_PROCESS_ABORTED, "O processo foi encerrado inesperadamente."},
    {ERROR_SERVICE_MARKED_FOR_DELETE, "O serviço especificado foi marcado para exclusão."},
    {ERROR_SERVICE_EXISTS, "O serviço especificado já existe."},
    {ERROR_DLL_INIT_FAILED,
     "Falha na rotina de inicialização de uma biblioteca de vínculo dinâmico (DLL)."},
    {ERROR_SHUTDOWN_IN_PROGRESS, "O sistema está sendo desligado."},
    {ERROR_UNKNOWN_REVISION, "O nível de revisão é desconhecido."},
    {ERROR_INVALID_SID, "A estrutura do identificador de segurança é inválida."},
    {ERROR_INVALID_SECURITY_DESCR, "A estrutura do descritor de segurança é inválida."},
    {ERROR_INVALID_WINDOW_HANDLE, "Identificador de janela inválido."},
    {ERROR_INVALID_MENU_HANDLE, "Identificador de menu inválido."},
    {ERROR_CLASS_ALREADY_EXISTS, "A classe já existe."},
    {ERROR_CLASS_DOES_NOT_EXIST, "A classe não existe."},
    {ERROR_INVALID_THREAD_ID, "Identificador de thread inválido."},
    {ERROR_TIMEOUT, "Esta operação retornou porque o tempo limite expirou."},
    {ERROR_FILE_CORRUPT, "O arquivo ou diretório está corrompido e ilegível."},
    {ERROR_EVENTLOG_FILE_CORRUPT, "O arquivo do log de eventos está danificado."},
    {ERROR_EVENTLOG_CANT_START,
     "Não foi possível abrir o arquivo do log de eventos, e o serviço de log de eventos não foi "
     "iniciado."},
    {RPC_S_SERVER_UNAVAILABLE, "O servidor RPC não está disponível."},
    {ERROR_INVALID_PRINTER_NAME, "O nome da impressora é inválido."},
    {ERROR_TRANSACTION_NOT_ACTIVE, "A transação solicitada não está ativa."},
    {ERROR_RESOURCE_DATA_NOT_FOUND,
     "A imagem de arquivo especificada não contém uma seção de recursos."},
    {ERROR_RESOURCE_TYPE_NOT_FOUND,
     "O tipo de recurso especificado não pode ser encontrado no arquivo de imagem."},
    {ERROR_RESOURCE_NAME_NOT_FOUND,
     "O nome de recurso especificado não pode ser encontrado no arquivo de imagem."},
    {ERROR_RESOURCE_LANG_NOT_FOUND,
     "A identificação de idioma do recurso especificado não pode ser encontrada no arquivo de "
     "imagem."},
};

// Converted once, on first use.
const std::map<DWORD, std::string>& Table() {
    static const std::map<DWORD, std::string> table = [] {
        std::map<DWORD, std::string> t;
        for (const auto& m : kSystemMessages) t.emplace(m.code, Utf8ToCp1252(m.text) + "\r\n");
        return t;
    }();
    return table;
}

}  // namespace

const std::string* SystemMessageText(DWORD code) {
    auto it = Table().find(code);
    return it == Table().end() ? nullptr : &it->second;
}

}  // namespace nrv
