-- Tables and sequences of industrial maintenance (vexor_man).
-- Keys come from the sequences named after them (the client reads NEXTVAL itself); the
-- columns also default to the sequence so that server-side inserts need not name it.
-- Sub-rows that are part of their parent (procedure steps, labour, failure analyses, asset
-- transfers, contractor service items) go with it; anything else that is still referenced
-- keeps its parent from being deleted.

SET client_min_messages = warning;

------------------------------------------------------------------------------------------
-- Registers of an order
------------------------------------------------------------------------------------------

CREATE SEQUENCE vexor_man.sq_tipo_manutencao_os;
CREATE TABLE vexor_man.tipo_manutencao_os (
  sequencial_tipo_manutencao  integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_tipo_manutencao_os'),
  codigo_tipo_manutencao      integer NOT NULL,
  descricao                   varchar(100) NOT NULL,
  tipo_manutencao             varchar(1) NOT NULL DEFAULT 'C'
                              CHECK (tipo_manutencao IN ('C', 'P', 'D', 'O'))  -- corrective, preventive, predictive, other
);
CREATE INDEX tipo_manutencao_os_codigo_ix ON vexor_man.tipo_manutencao_os (codigo_tipo_manutencao);

CREATE SEQUENCE vexor_man.sq_risco_servico_os;
CREATE TABLE vexor_man.risco_servico_os (
  sequencial_risco  integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_risco_servico_os'),
  codigo_risco      integer NOT NULL,
  descricao         varchar(100) NOT NULL,
  exige_atr         varchar(1) NOT NULL DEFAULT 'N' CHECK (exige_atr IN ('S', 'N'))  -- work needs a risk analysis (ATR)
);
-- Risk codes are unique (the register checks it before saving; this keeps it true).
CREATE UNIQUE INDEX risco_servico_os_codigo_ux ON vexor_man.risco_servico_os (codigo_risco);

CREATE SEQUENCE vexor_man.sq_prioridade_servico_os;
CREATE TABLE vexor_man.prioridade_servico_os (
  sequencial_prioridade  integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_prioridade_servico_os'),
  codigo_prioridade      integer NOT NULL,
  descricao              varchar(100) NOT NULL
);
CREATE INDEX prioridade_servico_os_codigo_ix ON vexor_man.prioridade_servico_os (codigo_prioridade);

CREATE SEQUENCE vexor_man.sq_seguranca_os;
CREATE TABLE vexor_man.seguranca_os (
  sequencial_seguranca  integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_seguranca_os'),
  codigo_seguranca      integer NOT NULL,
  descricao             varchar(100) NOT NULL
);
CREATE INDEX seguranca_os_codigo_ix ON vexor_man.seguranca_os (codigo_seguranca);

CREATE SEQUENCE vexor_man.sq_providencia_os;
CREATE TABLE vexor_man.providencia_os (
  sequencial_providencia  integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_providencia_os'),
  codigo_providencia      integer NOT NULL,
  descricao               varchar(100) NOT NULL
);
CREATE INDEX providencia_os_codigo_ix ON vexor_man.providencia_os (codigo_providencia);

CREATE SEQUENCE vexor_man.sq_procedimento_padrao;
CREATE TABLE vexor_man.procedimento_padrao (
  sequencial_procedimento_padrao  integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_procedimento_padrao'),
  codigo_procedimento_padrao      varchar(15) NOT NULL,
  descricao                       varchar(100) NOT NULL,
  tempo_execucao_padrao           timestamp(0)   -- standard execution time, as the time of day
);
CREATE INDEX procedimento_padrao_codigo_ix ON vexor_man.procedimento_padrao (codigo_procedimento_padrao);

CREATE SEQUENCE vexor_man.sq_procedimento_padrao_item;
CREATE TABLE vexor_man.procedimento_padrao_item (
  sequencial_proc_padrao_item     integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_procedimento_padrao_item'),
  sequencial_procedimento_padrao  integer NOT NULL REFERENCES vexor_man.procedimento_padrao ON DELETE CASCADE,
  ordem                           varchar(10) NOT NULL,   -- position as typed ("1", "2a", ...)
  descricao                       varchar(2000) NOT NULL
);
CREATE INDEX procedimento_padrao_item_proc_ix ON vexor_man.procedimento_padrao_item (sequencial_procedimento_padrao);

-- Services (kinds of work) booked on bulletins and bought from contractors.
CREATE SEQUENCE vexor_man.sq_servico;
CREATE TABLE vexor_man.servico (
  sequencial_servico  integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_servico'),
  codigo_servico      varchar(10) NOT NULL,
  descricao           varchar(100) NOT NULL,
  tipo                varchar(1)   -- M mechanical, E electrical, U machining, L lubrication, C boiler work, P painting/masonry, I instrumentation
);
CREATE INDEX servico_codigo_ix ON vexor_man.servico (codigo_servico);

-- Price references offered for contractor service values (motor speed, power, value).
CREATE SEQUENCE vexor_man.sq_referencia_preco;
CREATE TABLE vexor_man.referencia_preco (
  sequencial_referencia_preco  integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_referencia_preco'),
  rpm                          integer,
  cv                           numeric(10,2),
  valor                        numeric(15,2) NOT NULL
);

-- Failure registers of the failure analysis.
CREATE SEQUENCE vexor_man.sq_falhas;
CREATE TABLE vexor_man.falhas (
  id_falhas  integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_falhas'),
  descricao  varchar(100) NOT NULL,
  ativo      integer NOT NULL DEFAULT 1
);
CREATE SEQUENCE vexor_man.sq_local_falhas;
CREATE TABLE vexor_man.local_falhas (
  id_local_falhas  integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_local_falhas'),
  descricao        varchar(100) NOT NULL,
  ativo            integer NOT NULL DEFAULT 1
);
CREATE SEQUENCE vexor_man.sq_causa_falhas;
CREATE TABLE vexor_man.causa_falhas (
  id_causa_falhas  integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_causa_falhas'),
  descricao        varchar(100) NOT NULL,
  ativo            integer NOT NULL DEFAULT 1
);

------------------------------------------------------------------------------------------
-- Equipment (the plant's equipment tree) and what hangs on it
------------------------------------------------------------------------------------------

CREATE SEQUENCE vexor_man.sq_objeto_industria;
CREATE TABLE vexor_man.objeto_industria (
  sequencial_objeto_industria  integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_objeto_industria'),
  numero_tag                   varchar(30) NOT NULL,     -- TAG users type in orders
  codigo_cte                   varchar(20) NOT NULL,     -- equipment code used by transfers
  descricao                    varchar(100) NOT NULL,
  codigo_objeto_custo          integer REFERENCES vexor_ger.objeto_custo,
  sequencial_objeto_pai        integer REFERENCES vexor_man.objeto_industria,
  estado                       varchar(1) NOT NULL DEFAULT 'A',   -- A active, D deactivated
  codigo_empresa               integer REFERENCES vexor_fis.empresa,
  id_bem                       integer REFERENCES vexor_fis.bem,
  codigo_fornecedor            integer,                  -- vexor_mat.fornecedor
  sequencial_risco             integer REFERENCES vexor_man.risco_servico_os,
  sequencial_seguranca         integer REFERENCES vexor_man.seguranca_os,
  sequencial_providencia       integer REFERENCES vexor_man.providencia_os,
  sequencial_prioridade        integer REFERENCES vexor_man.prioridade_servico_os,
  fabricante                   varchar(60),
  modelo                       varchar(60),
  numero_serie                 varchar(40),
  data_instalacao              timestamp(0)
);
CREATE INDEX objeto_industria_tag_ix ON vexor_man.objeto_industria (numero_tag);
CREATE INDEX objeto_industria_cte_ix ON vexor_man.objeto_industria (codigo_cte);
CREATE INDEX objeto_industria_pai_ix ON vexor_man.objeto_industria (sequencial_objeto_pai);
CREATE INDEX objeto_industria_oc_ix ON vexor_man.objeto_industria (codigo_objeto_custo);
CREATE INDEX objeto_industria_bem_ix ON vexor_man.objeto_industria (id_bem);

-- Recommended EPI's, action, priority and risk of a piece of equipment (one row each).
CREATE TABLE vexor_man.recomendacoes (
  sequencial_objeto_industria  integer PRIMARY KEY REFERENCES vexor_man.objeto_industria ON DELETE CASCADE,
  sequencial_seguranca         integer REFERENCES vexor_man.seguranca_os,
  sequencial_providencia       integer REFERENCES vexor_man.providencia_os,
  sequencial_prioridade        integer REFERENCES vexor_man.prioridade_servico_os,
  sequencial_risco             integer REFERENCES vexor_man.risco_servico_os
);

-- Files attached to a piece of equipment.
CREATE SEQUENCE vexor_man.sq_anexo_equipamento;
CREATE TABLE vexor_man.anexo_equipamento (
  id_anexo_equipamento         integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_anexo_equipamento'),
  sequencial_objeto_industria  integer NOT NULL REFERENCES vexor_man.objeto_industria ON DELETE CASCADE,
  nome_arquivo                 varchar(255),
  arquivo                      bytea,
  data_inclusao                timestamp(0) DEFAULT localtimestamp(0),
  usuario                      varchar(60)
);
CREATE INDEX anexo_equipamento_obj_ix ON vexor_man.anexo_equipamento (sequencial_objeto_industria);

-- Tools and the equipment they are needed for.
CREATE SEQUENCE vexor_man.sq_ferramenta;
CREATE TABLE vexor_man.ferramenta (
  sequencial_ferramenta  integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_ferramenta'),
  codigo_ferramenta      varchar(20),
  descricao              varchar(100) NOT NULL
);
CREATE TABLE vexor_man.ferramenta_objeto (
  sequencial_ferramenta        integer NOT NULL REFERENCES vexor_man.ferramenta ON DELETE CASCADE,
  sequencial_objeto_industria  integer NOT NULL REFERENCES vexor_man.objeto_industria ON DELETE CASCADE,
  PRIMARY KEY (sequencial_objeto_industria, sequencial_ferramenta)
);

-- Characteristics: a general name (Potência, Tensão, ...), a characteristic with its unit,
-- and the value of a characteristic on a piece of equipment.
CREATE SEQUENCE vexor_man.sq_caracteristica_geral;
CREATE TABLE vexor_man.caracteristica_geral (
  sequencial_caracteristica_geral  integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_caracteristica_geral'),
  descricao                        varchar(100) NOT NULL
);
CREATE SEQUENCE vexor_man.sq_caracteristica;
CREATE TABLE vexor_man.caracteristica (
  sequencial_caracteristica        integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_caracteristica'),
  sequencial_caracteristica_geral  integer NOT NULL REFERENCES vexor_man.caracteristica_geral,
  unidade_medida                   varchar(10)
);
CREATE TABLE vexor_man.objeto_industria_caracteristic (
  sequencial_objeto_industria  integer NOT NULL REFERENCES vexor_man.objeto_industria ON DELETE CASCADE,
  sequencial_caracteristica    integer NOT NULL REFERENCES vexor_man.caracteristica,
  valor                        varchar(60),
  PRIMARY KEY (sequencial_objeto_industria, sequencial_caracteristica)
);

------------------------------------------------------------------------------------------
-- Preventive plans and lubrication
------------------------------------------------------------------------------------------

CREATE SEQUENCE vexor_man.sq_preventiva_equipamento;
CREATE TABLE vexor_man.preventiva_equipamento (
  sequencial_preventiva_equipame  integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_preventiva_equipamento'),
  sequencial_objeto_industria     integer NOT NULL REFERENCES vexor_man.objeto_industria ON DELETE CASCADE,
  sequencial_tipo_manutencao      integer REFERENCES vexor_man.tipo_manutencao_os,
  descricao                       varchar(100) NOT NULL,
  periodo                         integer NOT NULL,       -- days between revisions
  alerta                          integer,                -- days to deliver an order of the plan
  data_ultima_revisao             timestamp(0),
  ativo                           integer NOT NULL DEFAULT 1
);
CREATE INDEX preventiva_equipamento_obj_ix ON vexor_man.preventiva_equipamento (sequencial_objeto_industria);

-- Material components a preventive plan foresees (vexor_mat.material).
CREATE SEQUENCE vexor_man.sq_componente_preventiva;
CREATE TABLE vexor_man.componente_preventiva (
  id_componente_preventiva        integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_componente_preventiva'),
  sequencial_preventiva_equipame  integer NOT NULL REFERENCES vexor_man.preventiva_equipamento ON DELETE CASCADE,
  codigo_material                 integer NOT NULL,
  quantidade                      numeric(15,4) NOT NULL
);
CREATE INDEX componente_preventiva_prev_ix ON vexor_man.componente_preventiva (sequencial_preventiva_equipame);

CREATE SEQUENCE vexor_man.sq_lubrificante;
CREATE TABLE vexor_man.lubrificante (
  sequencial_lubrificante  integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_lubrificante'),
  descricao                varchar(100) NOT NULL,
  codigo_material          integer
);

CREATE SEQUENCE vexor_man.sq_ponto_lubrificacao;
CREATE TABLE vexor_man.ponto_lubrificacao (
  sequencial_ponto_lubrificacao  integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_ponto_lubrificacao'),
  sequencial_objeto_industria    integer NOT NULL REFERENCES vexor_man.objeto_industria ON DELETE CASCADE,
  sequencial_lubrificante        integer NOT NULL REFERENCES vexor_man.lubrificante,
  descricao                      varchar(100) NOT NULL,
  quantidade                     numeric(15,4),
  periodo                        integer NOT NULL,     -- days between lubrications
  data_base                      timestamp(0),
  alerta                         integer
);
CREATE INDEX ponto_lubrificacao_obj_ix ON vexor_man.ponto_lubrificacao (sequencial_objeto_industria);

------------------------------------------------------------------------------------------
-- Service orders
------------------------------------------------------------------------------------------

CREATE SEQUENCE vexor_man.sq_ordem_servico;
CREATE TABLE vexor_man.ordem_servico (
  sequencial_ordem_servico        integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_ordem_servico'),
  numero_ordem_servico            bigint NOT NULL,     -- number users see; the key unless typed
  descricao_ordem_servico         varchar(2000) NOT NULL,
  codigo_funcionario              integer REFERENCES vexor_rh.funcionario,        -- requester
  codigo_objeto_custo             integer REFERENCES vexor_ger.objeto_custo,
  sequencial_objeto_industria     integer REFERENCES vexor_man.objeto_industria,
  sequencial_risco                integer REFERENCES vexor_man.risco_servico_os,
  sequencial_tipo_manutencao      integer REFERENCES vexor_man.tipo_manutencao_os,
  sequencial_prioridade           integer REFERENCES vexor_man.prioridade_servico_os,
  sequencial_seguranca            integer REFERENCES vexor_man.seguranca_os,
  sequencial_providencia          integer REFERENCES vexor_man.providencia_os,
  sequencial_procedimento_padrao  integer REFERENCES vexor_man.procedimento_padrao,
  data_abertura                   timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  data_encerramento               timestamp(0),
  propria_terceiro                varchar(1) DEFAULT 'P' CHECK (propria_terceiro IN ('P', 'T')),
  interno_externo                 varchar(1) DEFAULT 'I' CHECK (interno_externo IN ('I', 'E')),
  normal_fixa                     varchar(1) DEFAULT 'N' CHECK (normal_fixa IN ('N', 'F')),
  obra                            varchar(30),
  obracivmec                      varchar(10),
  observacao                      varchar(2000),
  emprestimo                      integer DEFAULT 0 CHECK (emprestimo IN (0, 1)),
  pre_encerrado                   varchar(1) DEFAULT '0' CHECK (pre_encerrado IN ('0', '1')),
  usuario                         varchar(60),
  usuario_encerra                 varchar(60),
  usuario_pre_encerra             varchar(60),
  data_pre_encerramento           timestamp(0),
  codigo_empresa                  integer NOT NULL REFERENCES vexor_fis.empresa,
  codigo_responsavel_manutencao   integer REFERENCES vexor_rh.funcionario,
  codigo_responsavel2_manutencao  integer REFERENCES vexor_rh.funcionario,
  horario_parada_total            numeric,   -- days (1 hour = 1/24)
  horario_parada_parcial          numeric
);
-- Numbers are not declared unique: the record window checks new numbers itself, and an
-- existing order may be given another order's number.
CREATE INDEX ordem_servico_numero_ix ON vexor_man.ordem_servico (numero_ordem_servico);
CREATE INDEX ordem_servico_abertura_ix ON vexor_man.ordem_servico (data_abertura);
CREATE INDEX ordem_servico_trunc_abertura_ix ON vexor_man.ordem_servico (oracle.trunc(data_abertura));
CREATE INDEX ordem_servico_empresa_abertura_ix ON vexor_man.ordem_servico (codigo_empresa, data_abertura);
CREATE INDEX ordem_servico_objeto_ix ON vexor_man.ordem_servico (sequencial_objeto_industria, data_abertura);
CREATE INDEX ordem_servico_oc_ix ON vexor_man.ordem_servico (codigo_objeto_custo);
CREATE INDEX ordem_servico_funcionario_ix ON vexor_man.ordem_servico (codigo_funcionario);
CREATE INDEX ordem_servico_aberta_ix ON vexor_man.ordem_servico (data_abertura) WHERE data_encerramento IS NULL;

-- Orders generated by a preventive plan.
CREATE SEQUENCE vexor_man.sq_preventiva_os;
CREATE TABLE vexor_man.preventiva_os (
  sequencial_preventiva_os        integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_preventiva_os'),
  sequencial_preventiva_equipame  integer NOT NULL REFERENCES vexor_man.preventiva_equipamento,
  sequencial_ordem_servico        integer NOT NULL REFERENCES vexor_man.ordem_servico ON DELETE CASCADE,
  data_prevista                   timestamp(0)
);
CREATE INDEX preventiva_os_ordem_ix ON vexor_man.preventiva_os (sequencial_ordem_servico);
CREATE INDEX preventiva_os_prev_ix ON vexor_man.preventiva_os (sequencial_preventiva_equipame);

-- Labour planned for an order; TEMPO_ESTIMADO holds the duration as its time of day.
CREATE SEQUENCE vexor_man.sq_ordem_serv_mao_obra;
CREATE TABLE vexor_man.ordem_serv_mao_obra (
  id_ordem_serv_mao_obra    integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_ordem_serv_mao_obra'),
  sequencial_ordem_servico  integer NOT NULL REFERENCES vexor_man.ordem_servico ON DELETE CASCADE,
  mao_de_obra               varchar(100) NOT NULL,
  tempo_estimado            timestamp(0),
  CONSTRAINT ordem_serv_mao_obra_uk UNIQUE (sequencial_ordem_servico, mao_de_obra)
);
CREATE INDEX ordem_serv_mao_obra_nome_ix ON vexor_man.ordem_serv_mao_obra (mao_de_obra);

-- Service bulletins (BIS): hours an employee booked, per order and service, in minutes.
CREATE SEQUENCE vexor_man.sq_boletim_servico;
CREATE TABLE vexor_man.boletim_servico (
  sequencial_boletim_servico  integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_boletim_servico'),
  numero_boletim_servico      bigint NOT NULL,
  data_movimento              timestamp(0) NOT NULL,
  codigo_funcionario          integer REFERENCES vexor_rh.funcionario,
  codigo_empresa              integer REFERENCES vexor_fis.empresa,
  usuario                     varchar(60)
);
CREATE INDEX boletim_servico_numero_ix ON vexor_man.boletim_servico (numero_boletim_servico);

CREATE SEQUENCE vexor_man.sq_item_boletim_servico;
CREATE TABLE vexor_man.item_boletim_servico (
  sequencial_item_boletim_servic  integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_item_boletim_servico'),
  sequencial_boletim_servico      integer NOT NULL REFERENCES vexor_man.boletim_servico ON DELETE CASCADE,
  sequencial_ordem_servico        integer NOT NULL REFERENCES vexor_man.ordem_servico,
  sequencial_servico              integer NOT NULL REFERENCES vexor_man.servico,
  hora_inicio                     timestamp(0),
  hora_fim                        timestamp(0),
  hs_normais                      numeric NOT NULL DEFAULT 0,   -- minutes
  hs_extras                       numeric NOT NULL DEFAULT 0,   -- minutes
  observacao                      varchar(2000)
);
CREATE INDEX item_boletim_servico_ordem_ix ON vexor_man.item_boletim_servico (sequencial_ordem_servico);
CREATE INDEX item_boletim_servico_bol_ix ON vexor_man.item_boletim_servico (sequencial_boletim_servico);

-- Check items of preventive work, ticked or measured on a bulletin item.
CREATE SEQUENCE vexor_man.sq_item_verificacao;
CREATE TABLE vexor_man.item_verificacao (
  sequencial_verificacao  integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_item_verificacao'),
  descricao               varchar(100) NOT NULL
);
CREATE TABLE vexor_man.verificacao_bis (
  sequencial_item_boletim_servic  integer NOT NULL REFERENCES vexor_man.item_boletim_servico ON DELETE CASCADE,
  sequencial_verificacao          integer NOT NULL REFERENCES vexor_man.item_verificacao,
  verificado                      varchar(1) NOT NULL DEFAULT 'N' CHECK (verificado IN ('S', 'N')),
  valor                           varchar(60),
  PRIMARY KEY (sequencial_item_boletim_servic, sequencial_verificacao)
);

-- Lubrication changes (T) and inspections (V) executed under an order.
CREATE SEQUENCE vexor_man.sq_lubrificacao_executada;
CREATE TABLE vexor_man.lubrificacao_executada (
  id_lubrificacao_executada      integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_lubrificacao_executada'),
  sequencial_ponto_lubrificacao  integer NOT NULL REFERENCES vexor_man.ponto_lubrificacao ON DELETE CASCADE,
  sequencial_ordem_servico       integer REFERENCES vexor_man.ordem_servico ON DELETE SET NULL,
  troca_vistoria                 varchar(1) NOT NULL CHECK (troca_vistoria IN ('T', 'V')),
  data_execucao                  timestamp(0) NOT NULL,
  quantidade                     numeric(15,4)
);
CREATE INDEX lubrificacao_executada_ordem_ix ON vexor_man.lubrificacao_executada (sequencial_ordem_servico);
CREATE INDEX lubrificacao_executada_ponto_ix ON vexor_man.lubrificacao_executada (sequencial_ponto_lubrificacao, troca_vistoria);

-- Services bought from contractors for an order, and the services each one covered.
CREATE SEQUENCE vexor_man.sq_servico_terceiros;
CREATE TABLE vexor_man.servico_terceiros (
  sequencial_servico_terceiros  integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_servico_terceiros'),
  sequencial_ordem_servico      integer NOT NULL REFERENCES vexor_man.ordem_servico,
  sequencial_objeto_industria   integer REFERENCES vexor_man.objeto_industria,
  sequencial_fornecedor         integer,              -- vexor_mat.fornecedor.codigo_fornecedor
  data                          timestamp(0),
  documento                     varchar(30),
  valor                         numeric(15,2)
);
CREATE INDEX servico_terceiros_ordem_ix ON vexor_man.servico_terceiros (sequencial_ordem_servico);

CREATE SEQUENCE vexor_man.sq_item_servico_terceiro;
CREATE TABLE vexor_man.item_servico_terceiro (
  sequencial_item_servico       integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_item_servico_terceiro'),
  sequencial_servico_terceiros  integer NOT NULL REFERENCES vexor_man.servico_terceiros ON DELETE CASCADE,
  sequencial_servico            integer REFERENCES vexor_man.servico
);
CREATE INDEX item_servico_terceiro_st_ix ON vexor_man.item_servico_terceiro (sequencial_servico_terceiros);

-- Failure analysis of a closed order.
CREATE SEQUENCE vexor_man.sq_analise_falha;
CREATE TABLE vexor_man.analise_falha (
  id_analise_falha          integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_analise_falha'),
  id_falhas                 integer REFERENCES vexor_man.falhas,
  id_local_falhas           integer REFERENCES vexor_man.local_falhas,
  id_causa_falhas           integer REFERENCES vexor_man.causa_falhas,
  sequencial_ordem_servico  integer NOT NULL REFERENCES vexor_man.ordem_servico ON DELETE CASCADE
);
CREATE INDEX analise_falha_ordem_ix ON vexor_man.analise_falha (sequencial_ordem_servico);

-- Assets removed and installed by an order.
CREATE SEQUENCE vexor_man.sq_transferencia_ativo;
CREATE TABLE vexor_man.transferencia_ativo (
  id_transferencia_ativo    integer PRIMARY KEY DEFAULT nextval('vexor_man.sq_transferencia_ativo'),
  codigo_equipamento_ret    integer REFERENCES vexor_man.objeto_industria,
  codigo_equipamento_inst   integer REFERENCES vexor_man.objeto_industria,
  sequencial_ordem_servico  integer NOT NULL REFERENCES vexor_man.ordem_servico ON DELETE CASCADE,
  observacao                varchar(2000)
);
CREATE INDEX transferencia_ativo_ordem_ix ON vexor_man.transferencia_ativo (sequencial_ordem_servico);
