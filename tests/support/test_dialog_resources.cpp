// The dialog templates and menus the test programs carry (platform, framework and tools tests).
#include "platform/include/nrv/program_resources.h"
#include "platform/include/resources.h"

NRV_RESOURCES(R"({
  "dialogs": {
    "200": {
      "style": ["DS_MODALFRAME", "WS_POPUP", "WS_CAPTION", "WS_SYSMENU"],
      "rect": [0, 0, 186, 70], "caption": "Destino", "font": {"points": 8, "face": "MS Sans Serif"},
      "controls": [
        {"id": -1, "class": "STATIC", "text": "Destino de Interrupção:", "rect": [7, 7, 172, 8], "style": ["SS_LEFT", "WS_GROUP"]},
        {"id": 1700, "class": "EDIT", "text": "", "rect": [7, 19, 172, 14], "style": ["ES_AUTOHSCROLL", "WS_BORDER", "WS_TABSTOP"]},
        {"id": 1, "class": "BUTTON", "text": "OK", "rect": [39, 48, 50, 14], "style": ["BS_DEFPUSHBUTTON", "WS_TABSTOP"]},
        {"id": 2, "class": "BUTTON", "text": "Cancelar", "rect": [95, 48, 50, 14], "style": ["BS_PUSHBUTTON", "WS_TABSTOP"]}
      ]
    },
    "201": {
      "style": ["DS_MODALFRAME", "WS_POPUP", "WS_CAPTION", "WS_SYSMENU"],
      "rect": [0, 0, 200, 120], "caption": "Controles", "font": {"points": 8, "face": "MS Sans Serif"},
      "controls": [
        {"id": 10, "class": "BUTTON", "text": "Ativar", "rect": [7, 7, 100, 10], "style": ["BS_AUTOCHECKBOX", "WS_TABSTOP"]},
        {"id": -1, "class": "BUTTON", "text": "Grupo", "rect": [7, 20, 186, 40], "style": ["BS_GROUPBOX"]},
        {"id": 11, "class": "STATIC", "text": "#32513", "rect": [14, 32, 18, 20], "style": ["SS_ICON"]},
        {"id": 12, "class": "STATIC", "text": "Centrado", "rect": [40, 34, 140, 8], "style": ["SS_CENTER"]},
        {"id": 13, "class": "LISTBOX", "rect": [7, 64, 90, 40], "style": ["LBS_NOTIFY", "WS_BORDER", "WS_VSCROLL", "WS_TABSTOP"]},
        {"id": 14, "class": "msctls_progress32", "text": "", "rect": [104, 64, 89, 8], "style": ["WS_BORDER"]},
        {"id": 15, "class": "STATIC", "text": "Afundado", "rect": [104, 78, 89, 10], "style": ["SS_LEFTNOWORDWRAP", "SS_SUNKEN"]},
        {"id": 16, "class": "BUTTON", "text": "Desligado", "rect": [104, 92, 89, 14], "style": ["BS_PUSHBUTTON", "WS_DISABLED"]}
      ]
    },
    "203": {
      "style": ["DS_MODALFRAME", "WS_POPUP", "WS_CAPTION"], "rect": [0, 0, 150, 90], "caption": "Destinos",
      "font": {"points": 8, "face": "MS Sans Serif"},
      "controls": [
        {"id": 1301, "class": "SysTreeView32", "rect": [7, 7, 136, 76],
         "style": ["TVS_HASBUTTONS", "TVS_HASLINES", "TVS_LINESATROOT", "TVS_EDITLABELS", "TVS_SHOWSELALWAYS", "WS_BORDER", "WS_TABSTOP"]}
      ]
    },
    "210": {
      "style": ["WS_CHILD", "WS_CAPTION"], "rect": [0, 0, 180, 90], "caption": "Geral",
      "font": {"points": 8, "face": "MS Sans Serif"},
      "controls": [
        {"id": -1, "class": "STATIC", "text": "Intervalo (segundos):", "rect": [7, 9, 80, 8], "style": ["SS_LEFT", "WS_GROUP"]},
        {"id": 2101, "class": "EDIT", "text": "", "rect": [90, 7, 40, 12], "style": ["ES_AUTOHSCROLL", "WS_BORDER", "WS_TABSTOP"]},
        {"id": 2102, "class": "BUTTON", "text": "Padrão", "rect": [7, 70, 50, 14], "style": ["BS_PUSHBUTTON", "WS_TABSTOP"]}
      ]
    },
    "211": {
      "style": ["WS_CHILD", "WS_CAPTION"], "rect": [0, 0, 160, 100], "caption": "Avançado",
      "font": {"points": 8, "face": "MS Sans Serif"},
      "controls": [
        {"id": 2111, "class": "BUTTON", "text": "Registrar eventos", "rect": [7, 7, 100, 10], "style": ["BS_AUTOCHECKBOX", "WS_TABSTOP"]},
        {"id": 2112, "class": "STATIC", "text": "Opções que valem para todos.", "rect": [7, 24, 146, 8], "style": ["SS_LEFT", "WS_GROUP"]}
      ]
    },
    "212": {
      "style": ["DS_MODALFRAME", "WS_POPUP", "WS_CAPTION", "WS_SYSMENU"],
      "rect": [0, 0, 140, 70], "caption": "Lista", "font": {"points": 8, "face": "MS Sans Serif"},
      "controls": [
        {"id": 2121, "class": "LISTBOX", "rect": [7, 7, 126, 56],
         "style": ["LBS_NOTIFY", "LBS_OWNERDRAWVARIABLE", "LBS_HASSTRINGS", "LBS_NOINTEGRALHEIGHT", "WS_BORDER", "WS_VSCROLL", "WS_TABSTOP"]}
      ]
    },
    "202": {
      "style": ["WS_POPUP", "WS_CAPTION"], "rect": [0, 0, 50, 20], "caption": "Falha",
      "controls": [{"id": 1, "class": "NoSuchClass", "rect": [0, 0, 10, 10]}]
    }
  },
  "menus": {
    "128": [{"popup": "&File", "items": [{"text": "E&xit", "id": 57665}]}],
    "300": [
      {"popup": "&Arquivo", "items": [
        {"text": "&Abrir", "id": 301},
        {"text": "Salvar", "id": 302, "grayed": true},
        {"separator": true},
        {"text": "Mostrar barra", "id": 303, "checked": true},
        {"popup": "Recentes", "items": [{"text": "um.txt", "id": 310}]},
        {"text": "&Sair", "id": 304}
      ]},
      {"popup": "Aj&uda", "items": [{"text": "Sobre", "id": 305}]}
    ],
    "301": [{"popup": "Quebrado", "items": [{"text": "sem número"}]}],
    "302": [{"popup": "Quebrado", "items": [{"text": "marca", "id": 1, "grayed": "sim"}]}],
    "303": [{"popup": "Quebrado", "items": "nenhum"}]
  }
})");
